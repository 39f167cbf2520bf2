// The cover letter through the reports dialog and the preview: title, size,
// the copy count offered to the printer (1, then 2), saving and printing to
// PDF read back with pdftotext, a missing or damaged "qm.rav"; the preview
// on a report of several landscape pages; the painter itself.

#include <QtTest>

#include <functional>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/reports/report_document.h"
#include "core/text/cp1251.h"
#include "gui/reports/report_preview.h"
#include "gui/reports/reports_dlg.h"
#include "paint/report_painter.h"
#include "support/gui/host_tool.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm;
using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// Writes qm.ini into the test's program folder with CRLF line ends, turning the UTF-8 literal into
// CP1251 first. The owner, addresses and user written here are what theLetterIsSavedAsPdf later
// finds in the PDF. A failed QVERIFY here returns only from this helper: the test is marked
// failed, but its caller goes on.
void WriteSettings(const GuiProgramFolder& folder) {
    QFile file(folder.App(QStringLiteral("qm.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Utf8ToCp1251(
        "[Counter]\r\nInternalRefCount=7\r\n"
        "[Owner]\r\nBossName=Петър Петров\r\nOwnerName=Строител АД\r\nOwnerNo=121759222\r\n"
        "OwnerNoFlag=1\r\n[Location]\r\nAddressK=София, ул. Шипка 6\r\n"
        "Address8=Пловдив, бул. Марица 2\r\n"
        "[Users]\r\nName1=Мария\r\nName2=Иванова\r\nName3=Колева\r\nEgn=7501020018\r\n"
        "FlagEgn=1\r\n")));
}

// Copies the shipped report project into the program folder. Tests that skip this call get the
// missing-file case. QFile::copy also fails when the target already exists.
void ShipProject(const GuiProgramFolder& folder) {
    QVERIFY(QFile::copy(QStringLiteral(RVM_DIST "/qm.rav"), folder.App(QStringLiteral("qm.rav"))));
}

// The text of a PDF file as pdftotext reads it, blanks run together.
QString PdfText(const QString& path) {
    // RunHostTool returns the tool's exit code. With "-" as the output name, pdftotext writes to
    // standard output, which lands in `text`.
    QByteArray text;
    if (RunHostTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")}, &text) != 0) {
        // On failure the result is an empty string, so the later count and contains checks fail
        // instead of the test stopping.
        qWarning("pdftotext (Debian poppler-utils) could not read %s", qPrintable(path));
        return {};
    }
    // simplified() folds every run of blanks and line breaks into one space. Spaced-out digits
    // therefore compare as single-blank sequences such as "1 2 1 7 5 9 2 2 2".
    return QString::fromUtf8(text).simplified();
}

// Runs `act` on the preview once it is on screen, then closes it; nothing
// when no preview comes up while the timer lives.
class OnPreview {
public:
    // Polls the top-level widgets every 10 ms for a visible TReportPreview. The preview's own
    // modal loop keeps the timer firing while the caller is blocked in the call that opened it.
    explicit OnPreview(std::function<void(TReportPreview&)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<TReportPreview*>(w);
                if (!preview || !preview->isVisible()) continue;
                // The timer stops before `act` runs, so events processed by the clicks inside
                // `act` cannot start a second pass.
                timer_.stop();
                ++shown;
                act(*preview);
                // Clicking Close ends the modal preview and lets the blocked call that opened it
                // return.
                QTest::mouseClick(preview->CloseButton, Qt::LeftButton);
                return;
            }
        });
        timer_.start(10);
    }
    // Counts the previews that were acted on. It stays 0 when none appears, which
    // aMissingOrDamagedProjectIsTold checks.
    int shown = 0;

private:
    // The timer is a member, so it stops when the OnPreview goes out of scope. The lambda captures
    // `this`, so the object must stay in place for as long as the timer can fire.
    QTimer timer_;
};

// Three landscape pages, each with its number out of the total.
report::Document ThreePages() {
    // The page size is in inches, 11.69 by 8.27, with the width the larger side for a landscape
    // layout.
    report::Document doc;
    doc.title = "Справка за лице";
    doc.landscape = true;
    doc.pageWidth = 11.69;
    doc.pageHeight = 8.27;
    for (int i = 1; i <= 3; ++i) {
        report::Page page;
        // report::kTotalPages is appended to the text as it stands; the preview's "Страница 1 от
        // 3" label is what shows three pages were produced.
        page.texts.push_back({1, 1, "стр." + std::to_string(i) + " от " + report::kTotalPages,
                              {"Arial", 10, false, false}, report::Align::Left, 0, false});
        // The four numbers are left, top, right and bottom in inches, as the painter test's pixel
        // inside its own logo rectangle bears out.
        page.pictures.push_back({0.5, 0.5, 2.25, 1.5, "ZefLogo"});
        doc.pages.push_back(page);
    }
    return doc;
}

}  // namespace

// Drives the reports dialog, the preview window, the page painter and the PDF writer, each test
// against its own program folder or temporary directory.
class ReportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void theLetterIsPreviewedWithOneCopyThenTwo();
    void theLetterIsSavedAsPdf();
    void aMissingOrDamagedProjectIsTold_data();
    void aMissingOrDamagedProjectIsTold();
    void pagesAreTurnedAndZoomed();
    void thePainterDrawsItemsAtAnyResolution();
    void aPdfIsWrittenWholeOrNotAtAll();
};

// Opens the cover letter twice through the same dialog. Before each opening, a target PDF is
// queued for the scripted print prompt.
void ReportPreviewTest::theLetterIsPreviewedWithOneCopyThenTwo() {
    GuiProgramFolder folder;
    WriteSettings(folder);
    ShipProject(folder);
    ScriptedPrompter prompter;
    TReportsDlg reports;
    QCOMPARE(reports.windowTitle(), QString::fromUtf8("Справки"));
    QWidget caller;
    caller.show();

    const QString printed[] = {folder.App(QStringLiteral("first.pdf")),
                               folder.App(QStringLiteral("second.pdf"))};
    // A fresh OnPreview is made on each pass, so each opening has its own timer and `shown` count.
    for (const QString& pdf : printed) {
        prompter.printTo.push_back(pdf);
        OnPreview look([&](TReportPreview& preview) {
            QCOMPARE(preview.windowTitle(), QString::fromUtf8("Преглед на придружително писмо"));
            QCOMPARE(preview.size(), QSize(825, 665));
            QVERIFY(preview.isModal());
            QCOMPARE(preview.PageLabel->text(), QString::fromUtf8("Страница 1 от 1"));
            QVERIFY(preview.PrintButton->isVisible());
            QVERIFY(preview.SaveButton->isVisible());
            QTest::mouseClick(preview.PrintButton, Qt::LeftButton);
        });
        // The three numbers after the file number are the counts listed in the letter; the
        // saved-PDF test reads "0", "4" and "0" back as three "бр." entries.
        reports.ShowRaveReport(&caller, QStringLiteral("00008"), QStringLiteral("12"),
                               QStringLiteral("0"), QStringLiteral("0"), QString(), QString());
        // A count of 1 right after the call shows that ShowRaveReport returns only once the
        // preview has closed.
        QCOMPARE(look.shown, 1);
        QCOMPARE(reports.FileNumber(), QStringLiteral("00008"));
    }
    // Two print prompts were seen: the first offered 1 copy and the second 2, so the dialog's copy
    // count grows with each letter printed.
    QCOMPARE(prompter.shown.size(), std::size_t(2));
    QCOMPARE(prompter.shown[0].kind, Prompted::Kind::Print);
    QCOMPARE(prompter.shown[0].copies, 1);
    QCOMPARE(prompter.shown[1].copies, 2);
    // What went to the printer is the letter, as many times as offered.
    SKIP_WITHOUT_HOST_TOOLS();
    // The heading count in each PDF equals the copies offered, 1 and then 2, so the printer got
    // the letter that many times.
    const QString once = PdfText(printed[0]);
    QCOMPARE(once.count(QString::fromUtf8("ПРИДРУЖИТЕЛНО ПИСМО")), 1);
    QVERIFY2(once.contains(QString::fromUtf8("Строител АД")), qPrintable(once));
    QCOMPARE(PdfText(printed[1]).count(QString::fromUtf8("ПРИДРУЖИТЕЛНО ПИСМО")), 2);
}

// Two saves happen in one preview: the Save button gets the scripted path, and Ctrl+S gets an
// empty answer, which acts as a cancel.
void ReportPreviewTest::theLetterIsSavedAsPdf() {
    GuiProgramFolder folder;
    WriteSettings(folder);
    ShipProject(folder);
    ScriptedPrompter prompter;
    TReportsDlg reports;
    const QString pdf = folder.App(QStringLiteral("letter"));  // ".pdf" is added
    prompter.saveFiles = {pdf, QString()};                    // the second time: cancelled
    OnPreview look([&](TReportPreview& preview) {
        QTest::mouseClick(preview.SaveButton, Qt::LeftButton);
        QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
    });
    reports.ShowRaveReport(nullptr, QStringLiteral("00003"), QStringLiteral("0"),
                           QStringLiteral("4"), QStringLiteral("0"), QString(), QString());
    QCOMPARE(look.shown, 1);
    // The first save prompt's text is the proposed path; with no source file given, it ends in a
    // fixed default file name.
    QCOMPARE(prompter.shown.at(0).kind, Prompted::Kind::SaveFile);
    QCOMPARE(prompter.shown.at(0).caption, QString::fromUtf8("Запис като PDF"));
    QVERIFY(prompter.shown.at(0).text.endsWith(QString::fromUtf8("/Придружително писмо.pdf")));
    // The letter of a file proposes that file's folder and name.
    QTemporaryDir copies;
    prompter.saveFiles = {QString()};
    OnPreview again([&](TReportPreview& preview) {
        QTest::mouseClick(preview.SaveButton, Qt::LeftButton);
    });
    // The extra last argument names a source XML file. The proposed PDF keeps that file's folder
    // and base name and swaps the extension to .pdf.
    reports.ShowRaveReport(nullptr, QStringLiteral("00004"), QStringLiteral("0"),
                           QStringLiteral("4"), QStringLiteral("0"), QString(), QString(),
                           copies.filePath(QStringLiteral("RVM123_1217592229-00004.xml")));
    QCOMPARE(again.shown, 1);
    QCOMPARE(prompter.shown.back().kind, Prompted::Kind::SaveFile);
    QCOMPARE(prompter.shown.back().text, copies.filePath(QStringLiteral("RVM123_1217592229-00004.pdf")));
    SKIP_WITHOUT_HOST_TOOLS();
    // The scripted answer had no extension, so the file written is that name with ".pdf" added.
    const QString text = PdfText(pdf + QStringLiteral(".pdf"));
    // Each fragment must appear in the blank-folded text. The digit groups come from OwnerNo and
    // Egn in the settings, and the counts come from the call's arguments.
    for (const char* part : {"ТЕРИТОРИАЛНА ДИРЕКЦИЯ", "Работодател: Строител АД",
                             "1 2 1 7 5 9 2 2 2", "София, ул. Шипка 6", "Пловдив, бул. Марица 2",
                             "Представлявано от: Петър Петров",
                             "Упълномощено лице: Мария Иванова Колева", "7 5 0 1 0 2 0 0 1 8",
                             "от Кодекса на труда 0 бр. 2. Уведомления по чл. 123 от Кодекса на "
                             "труда 4 бр. 3. Други уведомления 0 бр."})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(part + QStringLiteral("\n") + text));
}

// A null project means no qm.rav is written at all. Each expected message has %1 for the project
// path.
void ReportPreviewTest::aMissingOrDamagedProjectIsTold_data() {
    QTest::addColumn<QByteArray>("project");  // null: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray()
                             << QString::fromUtf8("Не е намерен файлът с шаблоните на справките "
                                                  "\"%1\".");
    // The length 12 is given so the embedded zero byte is kept. Built from a bare char pointer,
    // the array would stop at that zero and hold only one byte.
    QTest::newRow("not ours") << QByteArray("\x00\x01RAV binary", 12)
                              << QString::fromUtf8("Файлът с шаблоните на справките \"%1\" е "
                                                   "повреден: ред 1: текстът не е в UTF-8.");
    // A well-formed project that defines only another report, so the lookup of the letter fails by
    // name.
    QTest::newRow("no letter") << QByteArray("rvm-report-project 1\n[report Other]\npage A4 portrait\n")
                               << QString::fromUtf8("Във файла с шаблоните на справките \"%1\" "
                                                    "няма справка \"Letter62\".");
}

// ShipProject is not called; the folder holds only the data row's bytes, or nothing.
void ReportPreviewTest::aMissingOrDamagedProjectIsTold() {
    QFETCH(QByteArray, project);
    QFETCH(QString, message);
    GuiProgramFolder folder;
    WriteSettings(folder);
    const QString path = folder.App(QStringLiteral("qm.rav"));
    if (!project.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(project);
    }
    ScriptedPrompter prompter;
    // The single Ok answers the error box. MessageTexts must then hold exactly that one text, with
    // the path filled in.
    prompter.answers = {Answer::Ok};
    TReportsDlg reports;
    OnPreview look([](TReportPreview&) {});
    reports.ShowRaveReport(nullptr, QStringLiteral("00001"), QStringLiteral("1"),
                           QStringLiteral("0"), QStringLiteral("0"), QString(), QString());
    // No preview appears when the project cannot be used.
    QCOMPARE(look.shown, 0);
    QCOMPARE(prompter.MessageTexts(), QStringList{message.arg(path)});
    QCOMPARE(prompter.Messages().at(0).caption, QString::fromUtf8("Грешка"));
    // No letter was offered, so the next one is still the first.
    QCOMPARE(reports.CopyCount(), 1);
}

// Shows a three-page document directly, without the reports dialog. maySave false hides Save, and
// the window title comes from doc.title.
void ReportPreviewTest::pagesAreTurnedAndZoomed() {
    ScriptedPrompter prompter;
    report::Document doc = ThreePages();
    doc.maySave = false;
    OnPreview look([&](TReportPreview& preview) {
        QCOMPARE(preview.windowTitle(), QString::fromUtf8("Справка за лице"));
        QVERIFY(!preview.SaveButton->isVisible());
        QCOMPARE(preview.PageLabel->text(), QString::fromUtf8("Страница 1 от 3"));
        QVERIFY(!preview.PriorButton->isEnabled());
        // Fit to width: a landscape page is wider than it is high.
        const QSize fitted = preview.PageView->pixmap().deviceIndependentSize().toSize();
        QVERIFY(fitted.width() > fitted.height());
        QVERIFY(fitted.width() <= preview.PageArea->viewport()->width());
        // No control takes the keys from the window.
        QVERIFY(!preview.focusWidget());

        // Each step acts once and then expects the zero-based current page. The trace is 0, then
        // PageDown to 1, Next to 2, PageDown stays at 2, Home to 0, Last to 2, and Prior to 1.
        struct Step {
            std::function<void()> act;
            int page;
        } steps[] = {
            {[&] { QTest::keyClick(&preview, Qt::Key_PageDown); }, 1},
            {[&] { QTest::mouseClick(preview.NextButton, Qt::LeftButton); }, 2},
            {[&] { QTest::keyClick(&preview, Qt::Key_PageDown); }, 2},  // stays on the last
            {[&] { QTest::keyClick(&preview, Qt::Key_Home); }, 0},
            {[&] { QTest::mouseClick(preview.LastButton, Qt::LeftButton); }, 2},
            {[&] { QTest::mouseClick(preview.PriorButton, Qt::LeftButton); }, 1},
        };
        for (const Step& s : steps) {
            s.act();
            QCOMPARE(preview.CurrentPage(), s.page);
        }
        // Page index 1 is shown as "Страница 2", because the label counts from one.
        QCOMPARE(preview.PageLabel->text(), QString::fromUtf8("Страница 2 от 3"));

        // At 100 % the painted resolution equals the window's logical DPI. Plus steps to 125 %,
        // and two Minus presses go 125, 100, 75.
        preview.ZoomBox->setCurrentIndex(preview.ZoomBox->findText(QStringLiteral("100 %")));
        const double screen = preview.PaintedDpi();
        QCOMPARE(screen, double(preview.logicalDpiX()));
        QTest::keyClick(&preview, Qt::Key_Plus);
        QCOMPARE(preview.ZoomBox->currentText(), QStringLiteral("125 %"));
        QCOMPARE(preview.PaintedDpi(), screen * 1.25);
        QTest::keyClick(&preview, Qt::Key_Minus);
        QTest::keyClick(&preview, Qt::Key_Minus);
        QCOMPARE(preview.ZoomBox->currentText(), QStringLiteral("75 %"));
        // At 96 DPI and 75 % this is qRound(841.68) by qRound(595.44), that is 842 by 595 pixels.
        QCOMPARE(preview.PageView->pixmap().deviceIndependentSize().toSize(),
                 QSize(qRound(11.69 * screen * 0.75), qRound(8.27 * screen * 0.75)));
        // At twice the size the arrows scroll the page without turning it.
        preview.ZoomBox->setCurrentIndex(preview.ZoomBox->findText(QStringLiteral("200 %")));
        // once the scroll area has taken the new size
        QTRY_VERIFY(preview.PageArea->verticalScrollBar()->maximum() > 0);
        // At 200 % the page exceeds the viewport, so the arrow keys move the scroll bars and the
        // page index stays at 1.
        QTest::keyClick(&preview, Qt::Key_Down);
        QTest::keyClick(&preview, Qt::Key_Right);
        QVERIFY(preview.PageArea->verticalScrollBar()->value() > 0);
        QVERIFY(preview.PageArea->horizontalScrollBar()->value() > 0);
        QCOMPARE(preview.CurrentPage(), 1);
        // PageDown still turns the page, and the new page starts scrolled to the top.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.CurrentPage(), 2);
        QCOMPARE(preview.PageArea->verticalScrollBar()->value(), 0);
    });
    ShowReportPreview(nullptr, doc);
    QCOMPARE(look.shown, 1);
}

// Draws one 4 by 2 inch page holding a line, a picture and a text, then checks pixels at two
// resolutions.
void ReportPreviewTest::thePainterDrawsItemsAtAnyResolution() {
    report::Document doc;
    doc.pageWidth = 4;
    doc.pageHeight = 2;
    report::Page page;
    page.lines.push_back({0.5, 1.0, 3.5, 1.0, 6});
    page.pictures.push_back({2.5, 0.1, 3.5, 0.6, "ZefLogo"});
    page.texts.push_back({2, 1.6, "Wwwwww", {"Arial", 20, true, false}, report::Align::Centre, 0,
                          false});
    doc.pages.push_back(page);

    // The picture provider returns a blue 20 by 10 image for "ZefLogo" and a white one for any
    // other name; the painter scales it into the item's rectangle.
    const auto logo = [](const QString& name) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(name == QStringLiteral("ZefLogo") ? Qt::blue : Qt::white);
        return image;
    };
    // All positions are in inches times dpi. At 50 DPI the page is 200 by 100, the line pixel is
    // (100, 50), and the logo pixel is (150, qRound(17.5)) = (150, 18).
    for (double dpi : {50.0, 300.0}) {
        const QImage page1 = paint::RenderPage(doc, 0, dpi, logo);
        QCOMPARE(page1.size(), QSize(qRound(4 * dpi), qRound(2 * dpi)));
        QCOMPARE(page1.pixelColor(qRound(2 * dpi), qRound(1.0 * dpi)), QColor(Qt::black));
        // One tenth of an inch above the line is still white, so the line is thinner than that at
        // both resolutions.
        QCOMPARE(page1.pixelColor(qRound(2 * dpi), qRound(0.9 * dpi)), QColor(Qt::white));
        QCOMPARE(page1.pixelColor(qRound(3 * dpi), qRound(0.35 * dpi)), QColor(Qt::blue));
        // The centred text is inked on both sides of its centre, above its baseline.
        const auto inked = [&](double x0, double x1) {
            // Scans the band between 1.3 and 1.6 inches down, just above the text's baseline at
            // 1.6, and treats a pixel with lightness under 128 as ink.
            for (int x = qRound(x0 * dpi); x < qRound(x1 * dpi); ++x)
                for (int y = qRound(1.3 * dpi); y < qRound(1.6 * dpi); ++y)
                    if (page1.pixelColor(x, y).lightness() < 128) return true;
            return false;
        };
        QVERIFY(inked(1.5, 2.0));
        QVERIFY(inked(2.0, 2.5));
        // Nothing is inked in the first inch, so the centred word does not spread that far left.
        QVERIFY(!inked(0.0, 1.0));
    }
    // Without the pictures the rectangle stays empty.
    QCOMPARE(paint::RenderPage(doc, 0, 50).pixelColor(150, 17), QColor(Qt::white));

    // WritePdf into a folder that does not exist must throw Error with the path in its message.
    // QFAIL catches the case where it returns normally.
    GuiProgramFolder folder;
    const QString nowhere = folder.App(QStringLiteral("no/such/folder/x.pdf"));
    try {
        paint::WritePdf(doc, nowhere);
        QFAIL("a PDF was written into a folder that does not exist");
    } catch (const Error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString::fromUtf8("Файлът \"%1\" не може да бъде записан.").arg(nowhere));
    }
}

// A PDF reaches its name whole or not at all: a full disk or a device under
// the name is an error and leaves nothing behind, and what a killed writer
// left in the folder is cleared the next time.
void ReportPreviewTest::aPdfIsWrittenWholeOrNotAtAll() {
    const report::Document doc = ThreePages();
    // True only when WritePdf throws Error with exactly this message for `path`. It is false after
    // a normal return or after any other message.
    const auto refused = [&](const QString& path) {
        try {
            paint::WritePdf(doc, path);
        } catch (const Error& e) {
            return QString::fromUtf8(e.what()) ==
                   QString::fromUtf8("Файлът \"%1\" не може да бъде записан.").arg(path);
        }
        return false;
    };
    // Lists files matching "~rvm*.tmp", including hidden ones.
    const auto leftovers = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("~rvm*.tmp")}, QDir::Files | QDir::Hidden);
    };

    // A device under the name is refused and stays what it was (Windows
    // has no device of this kind).
    const QString device = QStringLiteral("/dev/full");
    // The device exists only on some systems, so the check runs only where it is found. Afterwards
    // it must still exist and still not be a regular file.
    if (QFileInfo(device).exists()) {
        QVERIFY(refused(device));
        QVERIFY(QFileInfo(device).exists());
        QVERIFY(!QFileInfo(device).isFile());
    }

    // A killed writer's temporary file goes; the new PDF is whole.
    QTemporaryDir folder;
    // A partial file named like a writer's temporary file stands in for a killed writer's
    // leftover. The next WritePdf into this folder must remove it.
    QFile left(folder.filePath(QStringLiteral("~rvm0a1b2c.tmp")));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("%PDF-1.4 cut short");
    left.close();
    const QString pdf = folder.filePath(QStringLiteral("letter.pdf"));
    paint::WritePdf(doc, pdf);
    QCOMPARE(leftovers(folder.path()), QStringList());
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The finished PDF has both its header and, after trailing whitespace is trimmed, its end
    // marker.
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));

    // A full file system, where this machine lets the test mount a small one.
    QTemporaryDir mountPoint;
    // Mounting a 64 KB tmpfs is refused on most machines without the needed rights; the test then
    // skips only this part.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"),
                           mountPoint.path()}) != 0)
        QSKIP("no small file system can be mounted here");
    // The destructor unmounts on every exit, including a failed QVERIFY that returns early.
    // Declared after mountPoint, it is destroyed first, so the unmount comes before the directory
    // is removed.
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
    } unmount{mountPoint.path()};
    QFile filler(mountPoint.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4 KB blocks until a write comes up short or a flush fails, leaving no room for the
    // PDF.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    const QString full = mountPoint.filePath(QStringLiteral("letter.pdf"));
    // On the full file system the write is refused, and neither the PDF nor a temporary file is
    // left there.
    QVERIFY(refused(full));
    QVERIFY(!QFileInfo::exists(full));
    QCOMPARE(leftovers(mountPoint.path()), QStringList());
}

// QTEST_MAIN supplies main(), which builds the application object and runs each private slot as a
// test.
QTEST_MAIN(ReportPreviewTest)
#include "report_preview_test.moc"
