#include "gui/filecheck/import_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "core/base/globals.h"
#include "core/filecheck/file_check.h"
#include "core/validation/classifier_db.h"
#include "gui/common/prompter.h"
#include "gui/dialogs/data_type_dlg.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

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
    using enum ControlKind;
    BuildForm(this,
              {.name = "ImportDlg", .caption = Q(VersionText) + Q(" Проверка"),
               .size = {567, 447}, .centredOnOwner = true, .enterAsTab = true},
              {
                  Control(Label, "Label4", {16, 12, 0, 0}, "Проверка на данни от работодател")
                      .Looks(kBold).Into(Label4),
                  Control(Label, "Label7", {16, 36, 380, 56}).Looks(kLarge | kBold)
                      .Style("color: navy;").Into(Label7),
                  Control(Button, "BitBtn1", {420, 40, 130, 40}, "Избор на файл").Tab(0)
                      .Looks(kDefault).Into(BitBtn1).Clicked([this] { CheckFile(); }),
                  Control(Progress, "ProgressBar1", {16, 100, 534, 16}).Into(ProgressBar1),
                  Control(Label, "Label5", {16, 126, 0, 0}, "Избран файл:").Into(Label5),
                  Control(Label, "Label6", {120, 126, 430, 0}).Into(Label6),
                  Control(Label, "Label1", {16, 148, 0, 0}, "Брой записи:").Into(Label1),
                  Control(Label, "Label2", {120, 148, 200, 0}).Into(Label2),
                  Control(Label, "Label3", {16, 170, 0, 0}, "Резултат от проверката:")
                      .Into(Label3),
                  // Two lines for a verdict longer than the label.
                  Control(Label, "Label8", {190, 170, 360, 34}).Looks(kBold | kWrap)
                      .Into(Label8),
                  Control(MessageList, "RichEdit1", {16, 206, 534, 186}).Tab(1)
                      .Style("QTextEdit { background-color: #ccffcc; }").Into(RichEdit1),
                  Control(OkButton, "OKBtn", {241, 404, 85, 30}, "Изход").Tab(2)
                      .Looks(kNoAutoDefault).Into(OKBtn),
              });
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QStringList TImportDlg::Messages() const { return messages_; }

void TImportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

void TImportDlg::Activate() {
    Label2->setText(Q(kCountUndetermined));
    Label6->clear();
    Label6->setToolTip(QString());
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

void TImportDlg::ShowPath(const QString& path) {
    // A path longer than its label loses its middle, visibly; the whole path
    // is the label's tip.
    Label6->setText(Label6->fontMetrics().elidedText(path, Qt::ElideMiddle,
                                                     Label6->contentsRect().width()));
    Label6->setToolTip(path);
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
    ShowPath(path);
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
        // The check runs in steps: between the pieces of the file the bar
        // moves and the window takes its events, so a large file neither
        // freezes it nor keeps it from closing (closing stops the check).
        FileCheckOptions options;
        const QPointer<TImportDlg> self(this);
        options.progress = [self](std::uint64_t done, std::uint64_t total) {
            if (!self) return false;
            const int percent = total ? int(done * 100 / total) : 100;
            if (percent != self->ProgressBar1->value()) self->ProgressBar1->setValue(percent);
            QCoreApplication::processEvents();
            return self && self->isVisible();
        };
        // File names go to the core as UTF-8 (QFile::encodeName would give
        // the Windows code page there).
        const FileCheckResult result =
            CheckNotificationFile(QDir::toNativeSeparators(path).toStdString(), kind,
                                  SchemaPath(kind, folders), classifiers, options);
        if (!self) return;
        ProgressBar1->setValue(ProgressBar1->maximum());
        for (const std::string& entry : result.entries) AddMessage(Lines(entry));
        Label2->setText(Q(result.RecordCountText()));
        SetVerdict(Q(result.verdict), result.verdictIsError);
    });
}

}  // namespace rvm::gui
