/*
 * Tests TImportDlg, which checks an XML file the user picks. Each test writes the file into a
 * GuiProgramFolder, queues the chooser's answer in a ScriptedPrompter and opens the dialog over a
 * TDataTypeDlg. It then clicks BitBtn1 to choose and check the file, reads the message list
 * (RichEdit1), the record count (Label2), the verdict and its colour (Label8) and the path
 * (Label6), and closes the dialog with OKBtn. The state is captured inside the OnceVisible
 * callback, before exec() returns and the dialog is gone. The cases cover good, faulty,
 * schema-breaking, large and wrong-kind files, closing mid-check, keyboard use and a cancelled
 * choice.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "core/text/cp1251.h"
#include "gui/dialogs/data_type_dlg.h"
#include "gui/filecheck/import_dlg.h"
#include "support/gui/modal.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// One rowenum record. %1 takes the egn value, and %2 takes the optional thirdname element, which
// is the only difference between a good record and the faulty one the tests use.
const char* kConclusion =
    "<rowenum><employtype>01</employtype><codecorrection>0</codecorrection>"
    "<documenttype>1</documenttype><egn>%1</egn><egntype>0</egntype>"
    "<firstname>ИВАН</firstname><secondname>ПЕТРОВ</secondname>%2"
    "<contractdate>2025-02-01</contractdate><contracttype>01</contracttype>"
    "<begindate>2025-02-03</begindate><salary>1500</salary><codenkpd>24116004</codenkpd>"
    "<codekid>6920</codekid><codeekatte>68134</codeekatte><codehours>1</codehours>"
    "<workinghours>8</workinghours><vacationdays>20</vacationdays><commcode>0</commcode>"
    "</rowenum>\n";

QString Row(const QString& egn, bool withFamilyName = true) {
    // The two-argument arg() fills %1 and %2 in one pass, so an egn that itself contains markup or
    // a % sequence is inserted literally and not expanded again.
    return QString::fromUtf8(kConclusion)
        .arg(egn, withFamilyName ? QString::fromUtf8("<thirdname>ИВАНОВ</thirdname>") : QString());
}

QString WriteFile(const GuiProgramFolder& folder, const QString& rows) {
    // The file name is fixed, so each call within one folder overwrites the previous file.
    const QString path = folder.App(QStringLiteral("RVM121759222_00001.xml"));
    QFile file(path);
    // On failure the path comes back empty, and RunCheck treats an empty path as a cancelled
    // choice.
    if (!file.open(QIODevice::WriteOnly)) return {};
    // The text is converted to cp1251 so that the bytes match the encoding named in the XML
    // declaration. toStdString() supplies the UTF-8 that the conversion takes.
    const std::string bytes = rvm::Utf8ToCp1251(
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvmemploy>\n"
                        "<eik>121759222</eik>\n<contract>\n") +
         rows + QStringLiteral("</contract>\n</rvmemploy>\n"))
            .toStdString());
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

// Dialog state taken while the dialog is still open; the field order matches the brace lists in
// RunCheck and progressMovesOnABigFile.
struct Check {
    QStringList messages;
    QString shown;  // the text of the message list
    QString count;
    QString verdict;
    QString verdictStyle;
    // Whether BitBtn1 (choose and check) is still enabled after the check.
    bool chooseEnabled = true;
};

// An empty `file`: the user cancels the choice.
Check RunCheck(const QString& file, ScriptedPrompter& prompter) {
    // The dialog is built with the data-type chooser passed to it; every test here creates a
    // TDataTypeDlg first for this.
    TDataTypeDlg chooser;
    TImportDlg dialog(&chooser);
    Check result;
    // The prompter answers the next file choice with this path.
    prompter.files = {file};
    OnceVisible(&dialog, [&] {
        // The click returns only after the check, since the state read on the next line already
        // shows its result.
        dialog.BitBtn1->click();
        result = {dialog.Messages(), dialog.RichEdit1->toPlainText(), dialog.Label2->text(),
                  dialog.Label8->text(), dialog.Label8->styleSheet(), dialog.BitBtn1->isEnabled()};
        dialog.OKBtn->click();
    });
    dialog.exec();
    return result;
}

}  // namespace

class ImportDlgTest : public QObject {
    Q_OBJECT
private slots:
    void correctFile() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        // Two identical good records, so the count label reads 2.
        const Check check = RunCheck(WriteFile(folder, Row("7501020018") + Row("7501020018")), prompter);
        QCOMPARE(check.messages, (QStringList{QString::fromUtf8("Файлът е с коректен формат."),
                                              QString::fromUtf8("  Край на проверката !")}));
        // The list shows the messages as plain lines joined by newlines, with nothing added.
        QCOMPARE(check.shown, check.messages.join(QLatin1Char('\n')));
        QCOMPARE(check.count, QStringLiteral("2"));
        QCOMPARE(check.verdict, QString::fromUtf8("Коректен формат на файла"));
        QVERIFY(check.verdictStyle.contains(QStringLiteral("green")));
        // After a good check the choose button is disabled.
        QVERIFY(!check.chooseEnabled);
        // The prompter recorded the file dialog's caption and its *.xml filter.
        QCOMPARE(prompter.shown[0].caption, QString::fromUtf8("Изберете РВМ"));
        QCOMPARE(prompter.shown[0].filter, QStringLiteral("*.xml"));
    }

    void faultyRecord() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        // Only the middle record lacks thirdname, so the single fault message names record 2 and
        // its egn, while the count is still all 3 records.
        const Check check = RunCheck(
            WriteFile(folder, Row("7501020018") + Row("7501020018", false) + Row("7501020018")),
            prompter);
        QCOMPARE(check.messages.size(), 2);
        QVERIFY2(check.messages[0].startsWith(QString::fromUtf8("РВМ 2 за ЕГН 7501020018: ")),
                 qPrintable(check.messages[0]));
        QCOMPARE(check.messages[1], QString::fromUtf8("  Край на проверката !"));
        QCOMPARE(check.count, QStringLiteral("3"));
        QCOMPARE(check.verdict, QString::fromUtf8("Файлът съдържа некоректно попълнени данни"));
        QVERIFY(check.verdictStyle.contains(QStringLiteral("red")));
    }

    // The list shows the entries as they are, whatever the file holds.
    void personalNumberThatLooksLikeMarkup() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        // The entities are decoded by the XML parser, so the egn becomes the literal text
        // <b>1</b>. The message must contain those tags as characters, and the plain text of the
        // list must equal the messages, so the list does not render them as markup.
        const Check check = RunCheck(WriteFile(folder, Row(QStringLiteral("&lt;b&gt;1&lt;/b&gt;"))),
                                     prompter);
        QCOMPARE(check.messages.size(), 2);
        const QString entry = check.messages[0];
        QVERIFY2(entry.startsWith(QString::fromUtf8("РВМ 1 за ЕГН <b>1</b>: ")), qPrintable(entry));
        // One entry holds all the faults of a record, one per line, so a multi-fault record gives
        // a newline inside messages[0].
        QVERIFY2(entry.contains(QLatin1Char('\n')), "one line per fault");
        QCOMPARE(check.shown, check.messages.join(QLatin1Char('\n')));
    }

    void misspeltElement() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        QString row = Row("7501020018");
        // The pattern matches both the opening and the closing tag, so the file stays well-formed
        // but breaks the schema. The message then starts with a negative number and " - ", and the
        // count label shows a word instead of a number.
        row.replace(QStringLiteral("firstname>"), QStringLiteral("firstnme>"));
        const Check check = RunCheck(WriteFile(folder, row), prompter);
        QCOMPARE(check.messages.size(), 2);
        QVERIFY2(QRegularExpression(QStringLiteral("^-\\d+ - ")).match(check.messages[0]).hasMatch(),
                 qPrintable(check.messages[0]));
        QCOMPARE(check.count, QString::fromUtf8("неопределен"));
        QCOMPARE(check.verdict, QString::fromUtf8("Некоректен формат съгласно утвърдена XSD схема."));
        QVERIFY(check.verdictStyle.contains(QStringLiteral("red")));
    }

    // A file of some megabytes: the bar takes values on the way and ends
    // full, and the result is the one a small file of the same rows gives.
    void progressMovesOnABigFile() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        QString rows;
        // 8000 good records and then one faulty one, so the fault is reported as record 8001 and
        // the count is 8001.
        for (int i = 0; i < 8000; ++i) rows += Row("7501020018");
        rows += Row("7501020018", false);
        const QString path = WriteFile(folder, rows);
        // Makes sure the file is large enough for the bar to pass through values between 0 and
        // 100.
        QVERIFY(QFileInfo(path).size() > 4 * 1024 * 1024);

        TDataTypeDlg chooser;
        TImportDlg dialog(&chooser);
        QList<int> values;
        // Every value the bar takes during the check. At least one must lie strictly between 0 and
        // 100, and the values must never go down.
        connect(dialog.ProgressBar1, &QProgressBar::valueChanged, this,
                [&](int value) { values << value; });
        prompter.files = {path};
        Check check;
        int shownAtEnd = 0;
        OnceVisible(&dialog, [&] {
            dialog.BitBtn1->click();
            // Read right after the check returns, before OK is clicked; it must be full at 100.
            shownAtEnd = dialog.ProgressBar1->value();
            check = {dialog.Messages(), dialog.RichEdit1->toPlainText(), dialog.Label2->text(),
                     dialog.Label8->text(), dialog.Label8->styleSheet(),
                     dialog.BitBtn1->isEnabled()};
            dialog.OKBtn->click();
        });
        dialog.exec();
        QCOMPARE(shownAtEnd, 100);
        QVERIFY2(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 100; }),
                 qPrintable(QStringLiteral("values: %1").arg(values.size())));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(check.count, QStringLiteral("8001"));
        QCOMPARE(check.messages.size(), 2);
        QVERIFY2(check.messages[0].startsWith(QString::fromUtf8("РВМ 8001 за ЕГН 7501020018: ")),
                 qPrintable(check.messages[0]));
        QCOMPARE(check.verdict, QString::fromUtf8("Файлът съдържа некоректно попълнени данни"));
    }

    // The window takes its events while a file is checked: closing it then
    // stops the check and leaves it closed.
    void closingWhileChecking() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        QString rows;
        for (int i = 0; i < 8000; ++i) rows += Row("7501020018");
        const QString path = WriteFile(folder, rows);

        TDataTypeDlg chooser;
        TImportDlg dialog(&chooser);
        bool closedMidway = false;
        // Acts once, on the first value above 0 and below 50, so the close lands while the check
        // is still running. closedMidway stops any later value from posting a second click.
        connect(dialog.ProgressBar1, &QProgressBar::valueChanged, this, [&](int value) {
            if (closedMidway || value <= 0 || value >= 50) return;
            closedMidway = true;
            // Posted, as a click arrives, so that the check's own event
            // processing delivers it.
            QMetaObject::invokeMethod(dialog.OKBtn, &QPushButton::click, Qt::QueuedConnection);
        });
        prompter.files = {path};
        QStringList messages;
        OnceVisible(&dialog, [&] {
            dialog.BitBtn1->click();
            // Read after the click returns, by which time the interrupted check has left its
            // message in the list.
            messages = dialog.Messages();
        });
        // The dialog was closed with OK, so exec() returns Accepted even though the check did not
        // finish.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(closedMidway);
        QCOMPARE(messages, (QStringList{QString::fromUtf8("Проверката е прекъсната."),
                                        QString::fromUtf8("  Край на проверката !")}));
        // No message box was raised by the interruption.
        QVERIFY(prompter.Messages().empty());
    }

    // Enter moves on as Tab does and presses no button; Esc closes.
    void enterMovesOnEscCloses() {
        GuiProgramFolder folder;
        // No shipped data is copied, because no check runs in this test.
        ScriptedPrompter prompter;
        TDataTypeDlg chooser;
        TImportDlg dialog(&chooser);
        QStringList walk;
        bool openAfterEnter = false;
        OnceVisible(&dialog, [&] {
            // Focus starts on BitBtn1. Three Returns step through RichEdit1, OKBtn and back to
            // BitBtn1, and Return on OKBtn does not close the dialog.
            walk << QApplication::focusWidget()->objectName();
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                walk << QApplication::focusWidget()->objectName();
            }
            openAfterEnter = dialog.isVisible();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(openAfterEnter);
        QCOMPARE(walk, (QStringList{"BitBtn1", "RichEdit1", "OKBtn", "BitBtn1"}));
        // Return on BitBtn1 did not press it, so no file dialog was opened.
        QVERIFY(prompter.shown.empty());
    }

    void cancelledFileChoice() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        // Answers the one warning box that the cancelled choice raises.
        prompter.answers = {Answer::Ok};
        const Check check = RunCheck(QString(), prompter);
        const auto messages = prompter.Messages();
        QCOMPARE(messages.size(), std::size_t(1));
        // Compared exactly, including the trailing spaces.
        QCOMPARE(messages[0].text, QString::fromUtf8("Отказ от избор на файл   "));
        QCOMPARE(messages[0].caption, QString());
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        // After a cancel, the choose button stays enabled, the list stays empty and the count
        // label shows no number.
        QVERIFY(check.chooseEnabled);
        QVERIFY(check.messages.isEmpty());
        QCOMPARE(check.count, QString::fromUtf8("неопределен"));
    }

    // An Art. 123 file in a deep folder checked as Art. 62: the user reads
    // what the file holds and which kind to choose, and sees the whole
    // verdict and where the path was shortened.
    void fileOfTheOtherKindInALongPath() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        // Folder names with non-ASCII characters and a long total path, so that Label6 must
        // shorten the path.
        const QString deep = folder.App(QString::fromUtf8(
            "Счетоводство на фирмите/2025/Декларации и уведомления до НАП/Уведомления по чл.123"));
        QVERIFY(QDir().mkpath(deep));
        const QString path = deep + QStringLiteral("/RVM123_121759222-00001.xml");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written as raw bytes; every byte is ASCII, so the declared cp1251 encoding still
            // holds. The root element and the record fields belong to the other kind than the one
            // the dialog checks here.
            file.write(QByteArray(
                "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvm123employer>"
                "<formereik>831826256</formereik><eik>121759222</eik><contract><rowenum>"
                "<employtype>01</employtype><codecorrection>0</codecorrection>"
                "<correctiontype>1</correctiontype><egn>7501020018</egn><egntype>0</egntype>"
                "<contractdate>2020-02-01</contractdate><contracttype>01</contracttype>"
                "<changedate>2025-03-01</changedate><codeekatte>68134</codeekatte>"
                "</rowenum></contract></rvm123employer>\n"));
        }
        ScriptedPrompter prompter;
        prompter.files = {path};
        TDataTypeDlg chooser;
        TImportDlg dialog(&chooser);
        QStringList messages;
        QString verdict, shownPath, pathTip;
        bool verdictFits = false, pathFits = false;
        OnceVisible(&dialog, [&] {
            dialog.BitBtn1->click();
            messages = dialog.Messages();
            verdict = dialog.Label8->text();
            shownPath = dialog.Label6->text();
            pathTip = dialog.Label6->toolTip();
            // Every line of the verdict within the label, the path on one line
            // within its label.
            QLabel* v = dialog.Label8;
            // With word wrap, the height needed at the label's current width must fit its height;
            // without it, the single line's advance must fit its width. longestVerdictIsShownWhole
            // uses the same test.
            verdictFits = v->wordWrap() ? v->heightForWidth(v->contentsRect().width()) <=
                                              v->contentsRect().height()
                                        : v->fontMetrics().horizontalAdvance(v->text()) <=
                                              v->contentsRect().width();
            pathFits = dialog.Label6->fontMetrics().horizontalAdvance(shownPath) <=
                       dialog.Label6->contentsRect().width();
            dialog.OKBtn->click();
        });
        dialog.exec();
        QCOMPARE(messages,
                 (QStringList{QString::fromUtf8(
                                  "Файлът съдържа РВМ по чл.123 (промяна на работодател), а е "
                                  "избран вид РВМ по чл.62. Изберете вида \"РВМ за промяна на "
                                  "работодател по чл.123\" и проверете файла отново."),
                              QString::fromUtf8("  Край на проверката !")}));
        QCOMPARE(verdict, QString::fromUtf8("Файлът е от другия вид РВМ"));
        QVERIFY(verdictFits);
        QVERIFY2(pathFits, qPrintable(shownPath));
        QVERIFY2(shownPath.contains(QChar(0x2026)), qPrintable(shownPath));
        QVERIFY(shownPath.endsWith(QStringLiteral("RVM123_121759222-00001.xml")));
        // The tooltip carries the full, unshortened path.
        QCOMPARE(pathTip, path);
    }

    // The longest verdict the check gives is shown whole.
    void longestVerdictIsShownWhole() {
        TDataTypeDlg chooser;
        TImportDlg dialog(&chooser);
        bool fits = false;
        OnceVisible(&dialog, [&] {
            QLabel* v = dialog.Label8;
            // The text is set directly and no check is run, so only the label's size is tested
            // against this message.
            v->setText(QString::fromUtf8("Некоректен формат съгласно утвърдена XSD схема."));
            fits = v->wordWrap() ? v->heightForWidth(v->contentsRect().width()) <=
                                       v->contentsRect().height()
                                 : v->fontMetrics().horizontalAdvance(v->text()) <=
                                       v->contentsRect().width();
            dialog.OKBtn->click();
        });
        dialog.exec();
        QVERIFY(fits);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// for the Q_OBJECT class in this .cpp.
QTEST_MAIN(ImportDlgTest)
#include "import_dlg_test.moc"
