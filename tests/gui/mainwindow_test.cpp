#include <QtTest>

#include "core/app/globals.h"
#include "gui/app/mainwindow.h"

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensAndClosesCleanly() {
        rvm::gui::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString::fromUtf8(" ЗЕФ РВМ version 1.02"));
        QCOMPARE(window.size(), QSize(570, 446));
        QVERIFY(window.close());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
