#include "gui/filecheck/import_dlg.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "core/app/globals.h"
#include "core/filecheck/file_check.h"
#include "core/validation/classifier_db.h"
#include "gui/app/data_type_dlg.h"
#include "gui/app/prompter.h"

namespace rvm::gui {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    return label;
}

// The core separates the lines of one message with CR.
QString Lines(const std::string& text) {
    QString lines = Q(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The last line's break ends the entry; it does not open an empty line.
    if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
    return lines;
}

}  // namespace

TImportDlg::TImportDlg(TDataTypeDlg* kindChooser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      kindChooser_(kindChooser) {
    setObjectName(QStringLiteral("ImportDlg"));
    setWindowTitle(Q(VersionText) + Q(" Проверка"));
    setFixedSize(567, 447);

    Label4 = MakeLabel(this, "Label4", Q("Проверка на данни от работодател"), 16, 12);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label4->adjustSize();

    Label7 = MakeLabel(this, "Label7", QString(), 16, 36);
    QFont large = Label7->font();
    large.setPointSize(14);
    large.setBold(true);
    Label7->setFont(large);
    Label7->setFixedSize(380, 56);
    Label7->setStyleSheet(QStringLiteral("color: navy;"));

    BitBtn1 = new QPushButton(Q("Избор на файл"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(420, 40, 130, 40);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TImportDlg::CheckFile);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 100, 534, 16);
    ProgressBar1->setRange(0, 100);

    Label5 = MakeLabel(this, "Label5", Q("Избран файл:"), 16, 126);
    Label6 = MakeLabel(this, "Label6", QString(), 120, 126);
    Label6->setFixedWidth(430);
    Label1 = MakeLabel(this, "Label1", Q("Брой записи:"), 16, 148);
    Label2 = MakeLabel(this, "Label2", QString(), 120, 148);
    Label2->setFixedWidth(200);
    Label3 = MakeLabel(this, "Label3", Q("Резултат от проверката:"), 16, 170);
    Label8 = MakeLabel(this, "Label8", QString(), 190, 170);
    Label8->setFont(bold);
    Label8->setFixedWidth(360);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(16, 196, 534, 196);
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setStyleSheet(QStringLiteral("QTextEdit { background-color: #ccffcc; }"));

    OKBtn = new QPushButton(Q("Изход"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(241, 404, 85, 30);
    OKBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QStringList TImportDlg::Messages() const { return messages_; }

void TImportDlg::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
    Activate();
}

void TImportDlg::Activate() {
    Label2->setText(Q(kCountUndetermined));
    Label6->clear();
    const NotificationKind kind =
        kindChooser_->Art62Chosen() ? NotificationKind::Art62 : NotificationKind::Art123;
    Label7->setText(Lines(std::string(FileCheckKindTitle(kind))));
    SetVerdict(QString(), false);
    RichEdit1->clear();
    messages_.clear();
    BitBtn1->setEnabled(true);
    BitBtn1->setFocus();
    OKBtn->setEnabled(true);
    ProgressBar1->setValue(0);
}

void TImportDlg::SetVerdict(const QString& text, bool error) {
    Label8->setText(text);
    Label8->setStyleSheet(error ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void TImportDlg::AddMessage(const QString& text) {
    messages_ << text;
    // Entries quote the file (a personal number may be any text): append()
    // would take one that looks like markup as rich text.
    RichEdit1->moveCursor(QTextCursor::End);
    RichEdit1->insertPlainText(messages_.size() > 1 ? QLatin1Char('\n') + text : text);
    RichEdit1->ensureCursorVisible();
}

void TImportDlg::CheckFile() {
    const bool art62 = kindChooser_->Art62Chosen();
    const QString path = Prompt().OpenFileName(
        this, art62 ? Q("Изберете РВМ") : Q("Изберете РВМ по чл.123"), QString(),
        QStringLiteral("*.xml"));
    if (path.isEmpty()) {
        Tell(this, QString(), Q("Отказ от избор на файл   "), MessageIcon::Warning);
        return;
    }
    Label6->setText(path);
    Label2->setText(Q(kCountUndetermined));
    RichEdit1->clear();
    messages_.clear();
    repaint();
    BitBtn1->setEnabled(false);
    OKBtn->setEnabled(true);
    OKBtn->setFocus();

    Guarded(this, [&] {
        const NotificationKind kind = art62 ? NotificationKind::Art62 : NotificationKind::Art123;
        const AppFolders& folders = ProgramFolders();
        ClassifierDb classifiers(ClassifierDb::PathIn(folders));
        const FileCheckResult result = CheckNotificationFile(
            QFile::encodeName(path).toStdString(), kind, SchemaPath(kind, folders), classifiers);
        for (const std::string& entry : result.entries) AddMessage(Lines(entry));
        Label2->setText(Q(result.RecordCountText()));
        SetVerdict(Q(result.verdict), result.verdictIsError);
    });
}

bool TImportDlg::eventFilter(QObject* watched, QEvent* event) {
    // The window sees the keys first: Enter moves on as Tab does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rvm::gui
