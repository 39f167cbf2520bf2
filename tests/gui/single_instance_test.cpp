#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "gui/common/application.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    // The real program holds the guard; a second copy is refused with the
    // message, and once the first copy is killed the guard is free again
    // (a lock file it leaves behind counts as free).
    void secondCopyIsRefusedUntilTheFirstIsKilled() {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        // The program runs from its own folder, so it works on this one.
        const QString program = folder.App(QFileInfo(QStringLiteral(RVM_PROGRAM)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(RVM_PROGRAM), program));

        QProcess first;
        first.setProgram(program);
        first.start();
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(OneCopyRuns(), 20000);

        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        QVERIFY(!TakeOneCopyLockOrTell());
        const auto messages = prompter.Messages();
        QCOMPARE(messages.size(), std::size_t(1));
        QCOMPARE(messages[0].caption, QString::fromUtf8("РВМ на ЗЕФ"));
        QCOMPARE(messages[0].text, QString::fromUtf8("Имате стартирано копие на програмата"));
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished());
        const QString lockFile = OneCopyLockFile();
        if (!lockFile.isEmpty()) QVERIFY(QFile::exists(lockFile));  // left behind
        QVERIFY(!OneCopyRuns());
        auto lock = TakeOneCopyLock();
        QVERIFY(lock);
        QVERIFY(OneCopyRuns());
        QVERIFY(!TakeOneCopyLock());  // and now this copy is the one
        lock.reset();
        QVERIFY(!OneCopyRuns());
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
