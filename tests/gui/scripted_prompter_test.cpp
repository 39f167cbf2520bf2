// The window tests' prompter must not let a test pass by answering what the
// test never expected.

#include <QtTest>

#include <QPrinter>

#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

// Registering these enums as metatypes lets addColumn and QFETCH carry them as columns of the
// data-driven tests below.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(Answer)

class ScriptedPrompterTest : public QObject {
    Q_OBJECT
private slots:
    // Unscripted, a message fails the test and is answered as a closed box.
    void unscriptedMessage() {
        // Each row gives the buttons, the default button and the answer a closed box is expected
        // to give; for the Yes/No row the default is Yes but the closed answer is No.
        QFETCH(MessageButtons, buttons);
        QFETCH(Answer, defaultButton);
        QFETCH(Answer, closed);
        ScriptedPrompter prompter;
        // With an empty data tag this covers every row, and Continue lets the test go on to the
        // remaining checks after the expected failure.
        QEXPECT_FAIL("", "no answer was scripted", Continue);
        const Answer got = prompter.Message(nullptr, QStringLiteral("c"), QStringLiteral("t"),
                                            MessageIcon::Question, buttons, defaultButton);
        QCOMPARE(got, closed);
        // The prompt is logged whatever is answered, so its text "t" appears exactly once.
        QCOMPARE(prompter.MessageTexts(), QStringList{QStringLiteral("t")});
    }
    void unscriptedMessage_data() {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<Answer>("defaultButton");
        QTest::addColumn<Answer>("closed");
        QTest::newRow("OK") << MessageButtons::Ok << Answer::Ok << Answer::Ok;
        QTest::newRow("Yes/No, Yes first") << MessageButtons::YesNo << Answer::Yes << Answer::No;
        QTest::newRow("OK/Cancel, OK first")
            << MessageButtons::OkCancel << Answer::Ok << Answer::Cancel;
    }

    // Each row picks one kind of prompt by number; an absent or empty result, or a false return,
    // counts as cancelled.
    void unscriptedChoices() {
        QFETCH(int, which);
        ScriptedPrompter prompter;
        QEXPECT_FAIL("", "no answer was scripted", Continue);
        bool cancelled = false;
        switch (which) {
            case 0: cancelled = !prompter.InputLine(nullptr, {}, {}, {}); break;
            case 1: cancelled = prompter.OpenFileName(nullptr, {}, {}, {}).isEmpty(); break;
            case 2: cancelled = prompter.FolderName(nullptr, {}, {}).isEmpty(); break;
            case 3: cancelled = prompter.SaveFileName(nullptr, {}, {}, {}).isEmpty(); break;
            case 4: {
                // PrintSetup needs a printer to set up, so the print row makes its own.
                QPrinter printer;
                cancelled = !prompter.PrintSetup(nullptr, printer);
                break;
            }
        }
        QVERIFY(cancelled);
    }
    void unscriptedChoices_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("line") << 0;
        QTest::newRow("file") << 1;
        QTest::newRow("folder") << 2;
        QTest::newRow("file to save") << 3;
        QTest::newRow("print") << 4;
    }

    // The prompter is destroyed at the end of the inner block with its one scripted answer still
    // unread.
    void answerNoPromptTookFailsTheTest() {
        QEXPECT_FAIL("", "the answer was not taken", Continue);
        {
            ScriptedPrompter prompter;
            prompter.answers = {Answer::Yes};
        }
    }

    // Each kind of prompt reads only its own queue from the front: messages take from answers and
    // file dialogs from files, so interleaving them keeps the order within each queue.
    void scriptedPromptsTakeTheirAnswersInOrder() {
        ScriptedPrompter prompter;
        prompter.answers = {Answer::No, Answer::Yes};
        prompter.files = {QString(), QStringLiteral("/x.xml")};
        // No is returned even though Yes is the default, because a queued answer wins.
        QCOMPARE(prompter.Message(nullptr, {}, {}, MessageIcon::Question, MessageButtons::YesNo,
                                  Answer::Yes),
                 Answer::No);
        // The empty string queued first stands for a dialog that was cancelled.
        QCOMPARE(prompter.OpenFileName(nullptr, {}, {}, {}), QString());
        QCOMPARE(prompter.OpenFileName(nullptr, {}, {}, {}), QStringLiteral("/x.xml"));
        QCOMPARE(prompter.Message(nullptr, {}, {}, MessageIcon::Question, MessageButtons::YesNo,
                                  Answer::No),
                 Answer::Yes);
        // Help asks nothing.
        prompter.OpenHelp(QStringLiteral("help.html"), 1);
        // Five prompts were logged: two messages, two file dialogs and the help call, which is
        // recorded although it takes no answer.
        QCOMPARE(prompter.shown.size(), std::size_t(5));
    }
};

// QTEST_MAIN runs every private slot, and the .moc include supplies the meta-object code for the
// class declared in this file.
QTEST_MAIN(ScriptedPrompterTest)
#include "scripted_prompter_test.moc"
