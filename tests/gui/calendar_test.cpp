/*
 * Drives the date picker dialog through its buttons, mouse and keys. Browsing by month or year
 * keeps the day where the target month has it and clamps it where it does not. The grid starts on
 * Monday, and cells outside the month hold 0 and cannot be chosen. A double click or Enter
 * confirms a day, and only a confirmation sets the short date format. Esc does not close the
 * dialog, and Cancel leaves the caller's field as it was. The double-click test relies on running
 * before any other confirmation.
 */
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/text/short_date.h"
#include "gui/dialogs/br_date_form.h"
#include "support/gui/modal.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// Scans the 6 by 7 grid for the cell of that day and returns its centre in viewport coordinates.
// It returns a null point when the day is absent.
QPoint CellCentre(TBrDateForm& form, int day) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (form.DayAt(r, c) == day)
                return form.Grid->visualItemRect(form.Grid->item(r, c)).center();
    return {};
}

}  // namespace

class CalendarTest : public QObject {
    Q_OBJECT
private slots:
    // Sets a preset date, clicks the button found by its object name, then compares the shown date
    // and the month title.
    void browsingMonthsAndYears() {
        QFETCH(QDate, preset);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QFETCH(QString, title);
        TBrDateForm form;
        form.SetDate(preset);
        form.findChild<QPushButton*>(button)->click();
        QCOMPARE(form.ShownDate(), expected);
        QCOMPARE(form.Title->text(), title);
    }
    void browsingMonthsAndYears_data() {
        QTest::addColumn<QDate>("preset");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("title");
        // The day is clamped to the target month's length: 31 January plus a month is 28 February
        // 2025, and 29 February 2024 plus a year is 28 February 2025.
        QTest::newRow("31 January, next month") << QDate(2025, 1, 31) << "NextMonthBtn"
                                                << QDate(2025, 2, 28) << QString::fromUtf8("февруари, 2025");
        QTest::newRow("31 March 2024, previous month") << QDate(2024, 3, 31) << "PriorMonthBtn"
                                                       << QDate(2024, 2, 29) << QString::fromUtf8("февруари, 2024");
        QTest::newRow("December, next month") << QDate(2024, 12, 15) << "NextMonthBtn"
                                              << QDate(2025, 1, 15) << QString::fromUtf8("януари, 2025");
        QTest::newRow("29 February, next year") << QDate(2024, 2, 29) << "NextYearBtn"
                                                << QDate(2025, 2, 28) << QString::fromUtf8("февруари, 2025");
        QTest::newRow("29 February, previous year") << QDate(2024, 2, 29) << "PriorYearBtn"
                                                    << QDate(2023, 2, 28) << QString::fromUtf8("февруари, 2023");
    }

    void gridStartsOnMonday() {
        TBrDateForm form;
        form.SetDate(QDate(2025, 9, 10));  // 1 September 2025 is a Monday
        QCOMPARE(form.DayAt(0, 0), 1);
        // 1 June falls in the last column, so day 30 lands at row 5, column 0: row r, column 0
        // holds 2 + 7 × (r − 1).
        form.SetDate(QDate(2025, 6, 10));  // 1 June 2025 is a Sunday
        QCOMPARE(form.DayAt(0, 5), 0);
        QCOMPARE(form.DayAt(0, 6), 1);
        QCOMPARE(form.DayAt(5, 0), 30);
        // Cells outside the month cannot be chosen.
        QVERIFY(!(form.Grid->item(0, 0)->flags() & Qt::ItemIsSelectable));
    }

    // Runs first: the short date format changes only with a confirmed date.
    void doubleClickConfirmsTheDay() {
        // Proves the format is not yet set, so the later comparison shows that the confirmation
        // set it.
        QVERIFY(rvm::ShortDateFormat() != "dd.mm.yyyy");
        TBrDateForm form;
        form.SetDate(QDate(2025, 4, 3));
        // The lambda runs once the dialog is shown inside exec(), so the clicks reach a live modal
        // window.
        OnceVisible(&form, [&] {
            form.NextMonthBtn->click();
            // What the system sends for a double click: a click, then the
            // double click and its release.
            const QPoint at = CellCentre(form, 15);
            QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(form.Grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(form.Grid->viewport(), Qt::LeftButton, {}, at);
            // Closing the dialog by hand makes exec() return Rejected instead of blocking forever.
            if (form.isVisible()) form.reject();  // fail rather than hang
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(form.GetDate(), QDate(2025, 5, 15));
        QCOMPARE(rvm::ShortDateFormat(), std::string("dd.mm.yyyy"));
        // The confirmed format now applies zero padding to day and month.
        QCOMPARE(rvm::FormatShortDate(2025, 5, 7), std::string("07.05.2025"));
    }

    // Esc is ignored, Right moves one day from 15 to 16, and Return accepts; PickInto then writes
    // the date back as dd.mm.yyyy.
    void enterConfirmsEscDoesNot() {
        TBrDateForm form;
        QString field = QStringLiteral("15.03.2021");
        bool stillOpenAfterEsc = false;
        OnceVisible(&form, [&] {
            QCOMPARE(form.ShownDate(), QDate(2021, 3, 15));
            QTest::keyClick(form.Grid, Qt::Key_Escape);
            stillOpenAfterEsc = form.isVisible();
            QTest::keyClick(form.Grid, Qt::Key_Right);
            QTest::keyClick(form.Grid, Qt::Key_Return);
        });
        QVERIFY(form.PickInto(field));
        QVERIFY(stillOpenAfterEsc);
        QCOMPARE(field, QStringLiteral("16.03.2021"));
    }

    void cancelLeavesTheField() {
        TBrDateForm form;
        QString field = QStringLiteral("10.03.2021");
        OnceVisible(&form, [&] {
            form.NextMonthBtn->click();
            form.CancelBtn->click();
        });
        // PickInto returns false on cancel, even after browsing to another month.
        QVERIFY(!form.PickInto(field));
        QCOMPARE(field, QStringLiteral("10.03.2021"));
    }

    void invalidFieldOpensOnToday() {
        TBrDateForm form;
        form.SetDate(QDate(2001, 1, 1));
        // 31 February is no valid date, so the dialog opens on today instead of the earlier preset
        // of 2001.
        QString field = QStringLiteral("31.02.2021");
        QDate shown;
        OnceVisible(&form, [&] {
            shown = form.ShownDate();
            form.CancelBtn->click();
        });
        form.PickInto(field);
        QCOMPARE(shown, QDate::currentDate());
    }
};

QTEST_MAIN(CalendarTest)
#include "calendar_test.moc"
