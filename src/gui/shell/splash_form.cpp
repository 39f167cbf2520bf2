/*
 * Builds a fixed 168×178 frameless splash window and shows it centred for a set time. The
 * constructor only places children at fixed pixel positions on one sunken silver panel: the logo,
 * the program title, a bevel line and Label1. ShowFor swaps Label1's text for the version, shows
 * and paints the window at once, then runs its own wait loop that keeps timers and painting going
 * while keys and clicks stay queued, and hides the window at the end.
 */
#include "gui/shell/splash_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include "gui/common/pictures.h"
#include "gui/common/prompter.h"

namespace rvm::gui {

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(168, 178);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    QPalette silver = panel->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    panel->setPalette(silver);
    panel->setGeometry(0, 0, 168, 178);

    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(11, 6, 145, 113);
    image->setAlignment(Qt::AlignCenter);
    // KeepAspectRatio fits the logo inside 145×113 without distortion, and AlignCenter centres
    // whatever margin is left over.
    image->setPixmap(ProgramPicture(QStringLiteral("ZefLogo")).scaled(
        145, 113, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* title = new QLabel(Q("РВМ"), panel);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    font.setItalic(true);
    font.setUnderline(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(8, 120, 152, 20);

    auto* bevel = new QFrame(panel);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Raised);
    bevel->setGeometry(8, 143, 152, 4);

    Label1 = new QLabel(Q("Стартиране..."), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 150, 152, 20);
}

void TSplashForm::ShowFor(const QString& version, int milliseconds) {
    Label1->setText(version);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    // repaint paints at once rather than on a later event pass, so the window is drawn before the
    // wait begins.
    repaint();
    // Timers and painting go on, keys and clicks wait until the window is gone.
    QElapsedTimer clock;
    clock.start();
    // Zero or a negative time skips the loop, so the window is shown and hidden again straight
    // away.
    while (clock.elapsed() < milliseconds) {
        // Each pass handles events for at most 20 ms and then sleeps 10 ms. The loop ends on the
        // first check after `milliseconds` have passed, so it can run a few ms late.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    hide();
}

}  // namespace rvm::gui
