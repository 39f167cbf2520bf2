#include <QtTest>

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include "gui/app/application.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    // The real program holds the lock; a second copy is refused with the
    // message, and once the first copy is killed its lock is free again.
    void secondCopyIsRefusedUntilTheFirstIsKilled() {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        // The program runs from its own folder, so it works on this one.
        const QString program = folder.App(QStringLiteral("rvm"));
        QVERIFY(QFile::copy(QStringLiteral(RVM_PROGRAM), program));

        QProcess first;
        first.setProgram(program);
        first.start();
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(OneCopyLockPath()), 10000);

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
        QVERIFY(QFile::exists(OneCopyLockPath()));  // left behind
        auto lock = TakeOneCopyLock();
        QVERIFY(lock);
        QVERIFY(!TakeOneCopyLock());  // and now this copy is the one
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
