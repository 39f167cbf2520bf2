// The printed history as it leaves the program: painted into a PDF file and
// read back by an independent reader (pdftotext of Debian's poppler-utils).

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "core/base/data_files.h"
#include "core/records/layouts.h"
#include "core/reports/inquiries.h"
#include "core/text/cp1251.h"
#include "paint/report_painter.h"
#include "support/gui/host_tool.h"
#include "support/tables.h"

namespace {

QString PdfText(const QString& pdf) {
    QByteArray text;
    if (rvm::gui::test::RunHostTool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-layout"), pdf,
                                     QStringLiteral("-")},
                                    &text) != 0)
        return {};
    return QString::fromUtf8(text);
}

}  // namespace

class InquiriesPdfTest : public QObject {
    Q_OBJECT
private slots:
    // Seventeen rows of one person take three pages: every page carries its
    // number of three, the later ones start with the column header again, and
    // a row's data line comes out with its values in their columns.
    void historyReadsBackFromPdf() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string data = dir.path().toStdString() + "/";
        const std::string table = data + rvm::Art62TableName;
        rvm::test::CreateTable(table, rvm::Art62FieldSpecs());
        for (int i = 1; i <= 17; ++i) {
            const std::string day = (i < 10 ? "0" : "") + std::to_string(i);
            rvm::test::AddRow(table, {{"F1", "01"}, {"F2", "0"}, {"F3", "1"},
                                      {"F5", "7501020018"}, {"F7", "Иван"},
                                      {"F10", day + ".01.2025"}, {"F12", "01"},
                                      {"F18", "1500.00"}, {"F19A", "Счетоводител"}});
        }
        const rvm::report::InquirySource source{data, "1-Булстат", "121759222",
                                                rvm::Utf8ToCp1251("Зелена ферма ЕООД")};
        const rvm::report::PersonShown person{"ЕГН", "7501020018", "Иван", "Петров",
                                              "Иванов"};
        const QString pdf = dir.filePath(QStringLiteral("history.pdf"));
        rvm::paint::WritePdf(rvm::report::PersonHistory(source, person), pdf);

        SKIP_WITHOUT_HOST_TOOLS();
        const QStringList pages = PdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            QVERIFY2(pages[p].contains(QString::fromUtf8("ЗЕФ РВМ")), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QString::fromUtf8("стр.%1 от 3").arg(p + 1)),
                     qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QString::fromUtf8("Дни угов. Дни изп.")),
                     qPrintable(pages[p]));
        }
        // The fixed-pitch line keeps its blanks: the contract date, then the
        // basis two columns on, then the salary at the far end.
        const QRegularExpression line(QStringLiteral("0 +1 +14\\.01\\.2025 +01 +1500\\.00"));
        QVERIFY2(pages[1].contains(line), qPrintable(pages[1]));
        QVERIFY2(pages[1].contains(QString::fromUtf8("Длъжност,професия: Счетоводител")),
                 qPrintable(pages[1]));
    }
};

QTEST_MAIN(InquiriesPdfTest)
#include "inquiries_pdf_test.moc"
