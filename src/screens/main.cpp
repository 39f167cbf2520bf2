// rvm-screens OUTDIR: photographs every window the program can open into
// PNG files, on a temporary program folder, and exits. For looking at the
// windows without a display (run it under xvfb-run or the offscreen
// platform).

#include <cstdio>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include "core/app/bootstrap.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "core/notifications/notification_tables.h"
#include "core/reports/cover_letter.h"
#include "core/reports/inquiries.h"
#include "core/text/cp1251.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/art62/data_entry_dlg.h"
#include "gui/common/application.h"
#include "gui/common/export_progress.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_grid.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/data_type_dlg.h"
#include "gui/dialogs/lookup_form.h"
#include "gui/employers/config_dlg2.h"
#include "gui/employers/lookup_form4.h"
#include "gui/filecheck/import_dlg.h"
#include "gui/reports/report_preview.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash_form.h"

using namespace rvm::gui;

namespace {

// The absolute output folder, set once in main from the only argument. Save joins every picture
// name to it.
QString outDir;

// Ten rounds of event processing with 20 ms pauses, about 200 ms in all. Queued layouts, posted
// events and short timers run before a picture is taken.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// Each picture becomes `<outDir>/<name>.png`, and its path is printed on stdout, one line per
// picture.
void Save(QWidget* widget, const char* name) {
    Settle();
    const QString path = outDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    // The whole window with its frame when the platform draws one.
    QPixmap picture = widget->grab();
    picture.save(path);
    std::printf("%s\n", qPrintable(path));
}

// The bytes are written unchanged. Callers convert text to cp1251 first wherever a file must be in
// that code page. If the file cannot be opened, nothing is written and nothing is reported.
void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), qint64(bytes.size()));
}

// Answers the file dialog with a prepared file and lets the rest through.
class ScreensPrompter : public QtPrompter {
public:
    // The path the next file dialog answers with. The file-check lambda in main sets it before
    // each click.
    QString file;
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return file;
    }
};

}  // namespace

// The order matters here. The program folders and the prompter must be set before TForm1 is
// created, because creating the main window already brings the data folder up to date and checks
// the employer parameters.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken its own options, such as -platform, out of argc/argv. So
    // exactly the output folder must remain, or the run ends with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: rvm-screens OUTDIR\n");
        return 2;
    }
    // Taken from Qt's arguments: on Windows argv holds the code page's bytes.
    outDir = QDir(QCoreApplication::arguments().at(1)).absolutePath();
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(outDir);
    PrepareApplication(app);

    // A program folder of our own, with the shipped data of the built program.
    QTemporaryDir folder;
    // The temporary folder and everything written into it are removed when `folder` goes out of
    // scope at the end of main.
    QDir(folder.path()).mkdir(QStringLiteral("data"));
    const QString dist = QCoreApplication::applicationDirPath() + QStringLiteral("/dist/data/");
    // The files are copied from dist/data beside the executable. QFile::copy does nothing when a
    // source is missing or a target already exists.
    for (const char* name : {"rvm_employ_restrict.xsd", "rvm_123_employer.xsd", "NKPD2006.db"})
        QFile::copy(dist + QLatin1String(name), folder.path() + QStringLiteral("/data/") + QLatin1String(name));
    // An owner record in cp1251 with CRLF line ends, so the main window and the later pictures
    // show an employer.
    WriteBytes(folder.path() + QStringLiteral("/qm.ini"),
               rvm::Utf8ToCp1251("[Counter]\r\nInternalRefCount=0\r\n[Owner]\r\n"
                                 "OwnerName=Примерна фирма ООД\r\nOwnerNo=1234567890\r\n"
                                 "OwnerNoFlag=2\r\nBossName=Иван Петров\r\n[Location]\r\n"
                                 "AddressK=София, ул. Първа 1\r\nAddress8=София, ул. Първа 1\r\n"));
    // Switched before TForm1 exists, so the window's startup preparation runs on this temporary
    // folder.
    rvm::SetProgramFolders(rvm::AppFolders(folder.path().toStdString()));

    ScreensPrompter prompter;
    // The prompter is a local variable. It is cleared again before main returns, so no pointer to
    // it remains set.
    SetPrompter(&prompter);

    TForm1 window;
    window.show();
    Save(&window, "main-window");

    window.DataTypeDlg->show();
    Save(window.DataTypeDlg, "kind-chooser");
    window.DataTypeDlg->hide();

    // The label is set and the window shown directly, because ShowFor would block for its whole
    // time and hide the window before the picture.
    TSplashForm splash(&window);
    splash.Label1->setText(Q(rvm::VersionText));
    splash.show();
    Save(&splash, "version");
    splash.hide();

    // A fixed date makes the calendar picture the same on every run.
    window.BrDateForm->SetDate(QDate(2025, 2, 14));
    window.BrDateForm->show();
    Save(window.BrDateForm, "calendar");
    window.BrDateForm->hide();

    // The pick lists, each opened on a code as an entry window would.
    auto pickList = [&](LookupForm&& list, const char* code, const char* name) {
        list.OpenOn(QString::fromUtf8(code));
        list.show();
        Save(&list, name);
        list.hide();
    };
    pickList(TForm2(&window), "56784", "pick-settlements");
    pickList(TLookupForm(&window), "24116004", "pick-occupations");
    pickList(TLookupForm2(&window), "6920", "pick-activities");
    pickList(TLookupForm3(&window), "07", "pick-contract-bases");
    pickList(TLookupForm5(&window), "012", "pick-termination-bases");
    {
        TForm2 settlements(&window);
        settlements.OpenOn(QStringLiteral("56784"));
        settlements.FilterEdits[2]->setText(QStringLiteral("Лоз"));
        // setText does not emit textEdited, which only typing emits. The signal is sent by hand so
        // the filter runs as if "Лоз" had been typed.
        Q_EMIT settlements.FilterEdits[2]->textEdited(settlements.FilterEdits[2]->text());
        settlements.show();
        Save(&settlements, "pick-settlements-filtered");
    }

    // The file check on a file with one faulty notification.
    const QString xml = folder.path() + QStringLiteral("/RVM1234567890_00001.xml");
    // The file is converted to cp1251 to match the WINDOWS-1251 encoding its declaration names.
    WriteBytes(xml, rvm::Utf8ToCp1251(
        "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvmemploy><eik>121759222</eik>"
        "<contract><rowenum><employtype>01</employtype><codecorrection>0</codecorrection>"
        "<documenttype>1</documenttype><egn>7501020018</egn><egntype>0</egntype>"
        "<firstname>ИВАН</firstname><secondname>ПЕТРОВ</secondname>"
        "<contractdate>2025-02-01</contractdate><contracttype>01</contracttype>"
        "<begindate>2025-02-03</begindate><salary>1500</salary><codenkpd>24116004</codenkpd>"
        "<codekid>6920</codekid><codeekatte>68134</codeekatte><codehours>1</codehours>"
        "<workinghours>8</workinghours><vacationdays>20</vacationdays><commcode>0</commcode>"
        "</rowenum></contract></rvmemploy>\n"));
    // The file check of `file`, photographed as `name` once it has answered.
    const auto checked = [&](const QString& file, const char* name) {
        // The click asks for a file, and the prompter answers with `file` instead of opening a
        // dialog. The verdict is then photographed.
        prompter.file = file;
        window.ImportDlg->show();
        window.ImportDlg->BitBtn1->click();
        Save(window.ImportDlg, name);
        window.ImportDlg->hide();
    };
    // The dialog is photographed once before any check, in its empty state.
    window.ImportDlg->show();
    Save(window.ImportDlg, "file-check");
    checked(xml, "file-check-result");

    // An Art. 123 file, deep in a folder, checked as an Art. 62 one.
    const QString deep = folder.path() + QString::fromUtf8(
        "/Счетоводство на фирмите/2025/Декларации и уведомления до НАП/Уведомления по чл.123");
    // A path with Cyrillic folder names and spaces, created with all its parents.
    QDir().mkpath(deep);
    // Written without conversion: its text is plain ASCII, which reads the same in cp1251.
    WriteBytes(deep + QStringLiteral("/RVM123_121759222-00001.xml"),
               "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvm123employer>"
               "<formereik>831826256</formereik><eik>121759222</eik><contract><rowenum>"
               "<employtype>01</employtype><codecorrection>0</codecorrection>"
               "<correctiontype>1</correctiontype><egn>7501020018</egn><egntype>0</egntype>"
               "</rowenum></contract></rvm123employer>\n");
    checked(deep + QStringLiteral("/RVM123_121759222-00001.xml"), "file-check-other-kind");

    // A file that fails the schema: the longest verdict, on two lines.
    WriteBytes(deep + QStringLiteral("/RVM1234567890_00002.xml"),
               "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvmemploy><eik>121759222</eik>"
               "<contract><rowenum><employtype>01</employtype><codecorection>0</codecorection>"
               "</rowenum></contract></rvmemploy>\n");
    checked(deep + QStringLiteral("/RVM1234567890_00002.xml"), "file-check-schema-error");

    // The parameters dialog on a folder where nothing has been entered yet,
    // then filled for the active employer; the selection with three
    // employers registered.
    {
        // A second empty program folder for the first-start state. The folders are pointed back at
        // `folder` at the end of the block, before `fresh` is removed, so the later sections use
        // the first folder again.
        QTemporaryDir fresh;
        QDir(fresh.path()).mkdir(QStringLiteral("data"));
        rvm::SetProgramFolders(rvm::AppFolders(fresh.path().toStdString()));
        // What a first start does before anybody opens the dialog.
        rvm::RunBootstrap(rvm::ProgramFolders(), nullptr);
        rvm::CheckEmployerParametersSilent(rvm::ProgramFolders());
        window.ConfigDlg2->show();
        Save(window.ConfigDlg2, "parameters-empty");
        window.ConfigDlg2->hide();
        rvm::SetProgramFolders(rvm::AppFolders(folder.path().toStdString()));
    }
    {
        const rvm::AppFolders& folders = rvm::ProgramFolders();
        // Each row holds name, identifier, identifier flag and boss name. Names are converted to
        // cp1251, while identifiers and flags are plain digits.
        const char* employers[][4] = {{"Примерна фирма ООД", "1234567890", "2", "Иван Петров"},
                                      {"Строител АД", "123456786", "1", "Мария Колева"},
                                      {"Петър Иванов", "7501020018", "0", "Петър Иванов"},
                                      {"Клон Пловдив", "1234567860005", "1", "Мария Колева"}};
        for (const auto& e : employers) {
            rvm::EmployerRow row;
            row.oname = rvm::Utf8ToCp1251(e[0]);
            row.ono = e[1];
            row.onoflag = e[2];
            row.bossname = rvm::Utf8ToCp1251(e[3]);
            row.addressk = row.address8 = rvm::Utf8ToCp1251("София, ул. Първа 1");
            row.flagegn = "0";
            // Every row goes into the register of `folder`, the folder active again since the
            // block above.
            rvm::WriteEmployer(folders, row);
        }
    }
    window.ConfigDlg2->LockIdentifier();
    window.ConfigDlg2->show();
    Save(window.ConfigDlg2, "parameters");
    window.LookupForm4->show();
    Save(window.LookupForm4, "employer-selection");
    window.LookupForm4->hide();
    // A new employer with the longest identifier, a branch's 13 digits.
    window.ConfigDlg2->BitBtn2->click();
    window.ConfigDlg2->Edit13->setText(QStringLiteral("1234567860005"));
    window.ConfigDlg2->ComboBox1->setCurrentIndex(1);
    Save(window.ConfigDlg2, "parameters-new");
    window.ConfigDlg2->hide();

    // The message box is shown without running it modally, so the grab happens while it is open.
    // The returned owner destroys it at the end of main.
    auto question = BuildMessageBox(&window, Q("Изход"),
                                    Q("Сигурни ли сте, че искате да излезете ?  "),
                                    MessageIcon::Question, MessageButtons::YesNo, Answer::Yes);
    question->show();
    Save(question.get(), "exit-question");
    question->hide();

    // The Art. 62 export's question names its No button: its buttons read so.
    auto exportQuestion = BuildMessageBox(
        &window, Q("Създаване на файл за ЗЕФ"),
        Q("       Потвърдете създаване на файл за ЗЕФ     \n                        с 2 РВМ !\n\n"
          " Име на упълномощеното лице: [Иван Петров]\n\n"
          "       Ако данните ще се подават от упълномощено лице и\n"
          "       искате да промените името на упълномощеното лице\n"
          "       натиснете бутон No, излезте на главното меню и\n       изберете Параметри"),
        MessageIcon::Warning, MessageButtons::YesNo, Answer::No,
        {QStringLiteral("Yes"), QStringLiteral("No")});
    exportQuestion->show();
    Save(exportQuestion.get(), "export-question");
    exportQuestion->hide();

    // The data-aware controls over the Art. 123 table.
    {
        const rvm::AppFolders& folders = rvm::ProgramFolders();
        // The table is opened in its own block, so it is released before the data set below opens
        // the same file.
        rvm::dbf::DbfTable table(folders.DataDir() + rvm::Art123TableName, rvm::dbf::TableAccess::ReadWrite);
        const char* people[][3] = {{"7501020018", "0", "ИВАН"}, {"8002034455", "0", "МАРИЯ"},
                                   {"1000000001", "2", "JOHN"}};
        for (const auto& p : people) {
            // Three rows with only the identifier, its type, the first name and a date. Every
            // other field keeps what Append gives it.
            table.Append();
            table.PutFieldString("F6", p[0]);
            table.PutFieldString("F7", p[1]);
            table.PutFieldString("F8", rvm::Utf8ToCp1251(p[2]));
            table.PutFieldString("F11", "01.02.2025");
            table.Post();
        }
    }
    rvm::dbf::DbfDataSet ds;
    ds.SetDatabaseName(rvm::ProgramFolders().DataDirNoSlash());
    ds.SetTableName(rvm::Art123TableName);
    ds.Open();
    // The navigator, the edit on F8 and the grid all share one DataSource over `ds`, so moving the
    // data set moves all three.
    DataSource source(ds);
    QWidget controls;
    auto* layout = new QVBoxLayout(&controls);
    auto* bar = new DbNavigator(&controls);
    bar->Bind(&source);
    auto* edit = new DbEdit(&controls);
    edit->Bind(&source, QStringLiteral("F8"));
    auto* grid = new DbGrid(&controls);
    grid->SetColumns({{QStringLiteral("F6"), Q("6.ЕГН/ЛНЧ,ЛН/Сл.№ от ЗЕФ"), 151, false, {}},
                      {QStringLiteral("F7"), QStringLiteral("0/2"), 35, false, {}},
                      {QStringLiteral("F8"), Q("8.Име"), 114, false, {}},
                      {QStringLiteral("F11"), Q("11. Дата"), 80, false, {}}});
    grid->Bind(&source);
    layout->addWidget(bar);
    layout->addWidget(edit);
    layout->addWidget(grid);
    controls.resize(460, 220);
    controls.show();
    // Next makes the second row current, so the picture shows a moved cursor rather than the first
    // row.
    ds.Next();
    Save(&controls, "data-aware-controls");

    controls.hide();
    // The data set is closed before the entry windows work with the tables.
    ds.Close();

    // The Art. 62 entry window: a new record on an empty table, then one
    // notification of each document type and an exported one.
    TDataEntryDlg& entry = *window.DataEntryDlg;
    entry.show();
    Save(&entry, "entry-art62-new");
    // The new record is cancelled, so the empty form is never posted, and the table is closed
    // before rows are written to it directly.
    entry.DataSet().Cancel();
    entry.DataSet().Close();
    entry.hide();
    {
        rvm::dbf::DbfTable table(rvm::ProgramFolders().DataDir() + rvm::Art62TableName,
                                 rvm::dbf::TableAccess::ReadWrite);
        using Row = std::vector<std::pair<const char*, const char*>>;
        // Fields every row gets. `working` goes to every row except the third, the termination.
        // Each row's own pairs are written last and override both lists; for example, row 2 sets
        // F12 to "07" over the common "01", and row 4 replaces F4.
        const Row common = {{"F1", "01"}, {"F2", "0"}, {"F4", "1234567890"}, {"F4A", "2"},
                            {"F5", "7501020018"}, {"F6", "0"}, {"F7", "ИВАН"},
                            {"F8", "ПЕТРОВ"}, {"F9", "ГЕОРГИЕВ"}, {"F10", "01.02.2025"},
                            {"F12", "01"}, {"F14", "03.02.2025"}};
        const Row working = {{"F18", "1500.00"}, {"F19", "24116004"},
                             {"F19A", "Счетоводител"}, {"F21", "6920"},
                             {"F21A", "Счетоводни и одиторски дейности; консултации в областта на данъчно облагане"},
                             {"F22", "68134"}, {"F22A", "гр.София,общ.Столична,обл.София (столица)"},
                             {"F23", "1"}, {"F23A", "8"}, {"F24", "20"}, {"F33", "0"}};
        const Row rows[] = {
            {{"F3", "1"}, {"F15", ""}},
            {{"F3", "2"}, {"F16", "01.06.2025"}, {"F16A", "01.07.2025"}, {"F12", "07"}},
            {{"F3", "3"}, {"F25", "12"}, {"F26", "30.09.2025"}, {"F27", "012"},
             {"F28", "30.09.2025"}, {"F30", "02"}, {"F30M", "03"}, {"F30D", "00"},
             {"F31", "00"}, {"F31M", "01"}, {"F31D", "15"}, {"F33", "1"}},
            {{"F3", "1"}, {"Exported", "1"}, {"Filename", "RVM1234567890_00001.xml"},
             {"DateTime", "14.02.2025 10:15:00"}, {"F4", "12345678901"}},
        };
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            table.Append();
            for (const auto& [column, value] : common) table.PutFieldString(column, rvm::Utf8ToCp1251(value));
            if (i != 2)
                for (const auto& [column, value] : working)
                    table.PutFieldString(column, rvm::Utf8ToCp1251(value));
            for (const auto& [column, value] : rows[i]) table.PutFieldString(column, rvm::Utf8ToCp1251(value));
            table.Post();
        }
    }
    entry.show();
    const char* shots[] = {"entry-art62-conclusion", "entry-art62-change", "entry-art62-termination",
                           "entry-art62-exported"};
    for (int i = 0; i < 4; ++i) {
        // Record numbers start at 1, so i = 0…3 shows records 1…4 in the order of `shots`.
        entry.DataSet().SetRecNo(std::uint32_t(i + 1));
        Save(&entry, shots[i]);
    }
    // Its menus, with the keys of their commands.
    for (QAction* menu : entry.MainMenu->actions()) {
        if (!menu->menu() || menu->text() == QStringLiteral("Изглед")) continue;
        menu->menu()->popup(entry.mapToGlobal(QPoint(8, 22)));
        Save(menu->menu(), menu->text() == QStringLiteral("Файл") ? "entry-art62-file-menu"
                                                                  : "entry-art62-reports-menu");
        menu->menu()->hide();
    }
    // The progress window an export shows over the entry window when it
    // takes longer than a moment.
    {
        // A delay of 0 makes the progress window appear on the first step. The delay is set back
        // to 500 afterwards for the rest of the run.
        ExportProgressShown::SetDelay(0);
        ExportProgressShown progress(&entry);
        const rvm::ExportProgress step = progress.Callback();
        step(0);
        step(40);
        // findChild returns null when no progress dialog was created, and then no picture is
        // taken.
        if (auto* dialog = entry.findChild<QProgressDialog*>()) Save(dialog, "export-progress");
        ExportProgressShown::SetDelay(500);
    }
    entry.DataSet().Close();
    entry.hide();

    // The Art. 123 entry window: the three rows of the controls above made
    // into a batch behind one row sent earlier, first as the window opens
    // on the unsent rows, then with every row shown, on the sent one.
    {
        rvm::dbf::DbfTable table(rvm::ProgramFolders().DataDir() + rvm::Art123TableName,
                                 rvm::dbf::TableAccess::ReadWrite);
        using Row = std::vector<std::pair<const char*, const char*>>;
        // Fields written over all three rows made earlier. Go(n) and Edit change them in place,
        // and each row gets the family name at index n − 1.
        const Row header = {{"F1", "01"}, {"F2", "0"}, {"F3", "5"}, {"F4", "121759222"},
                            {"F5", "1234567890"}, {"F13", "01.03.2025"}, {"F12", "01"},
                            {"F14", "68134"},
                            {"F14A", "гр.София,общ.Столична,обл.София (столица)"}};
        const char* families[] = {"ПЕТРОВ", "ГЕОРГИЕВА", "SMITH"};
        for (std::uint32_t n = 1; n <= 3; ++n) {
            table.Go(n);
            table.Edit();
            for (const auto& [column, value] : header)
                table.PutFieldString(column, rvm::Utf8ToCp1251(value));
            table.PutFieldString("F10", rvm::Utf8ToCp1251(families[n - 1]));
            table.Post();
        }
        // A fourth row, marked exported with its file name and time, stands for the notification
        // sent earlier.
        table.Append();
        for (const auto& [column, value] : header)
            table.PutFieldString(column, rvm::Utf8ToCp1251(value));
        for (const auto& [column, value] :
             Row{{"F3", "11"}, {"F6", "6912125566"}, {"F7", "0"}, {"F8", "ГЕОРГИ"},
                 {"F10", "ДИМИТРОВ"}, {"F11", "15.03.2021"}, {"Exported", "1"},
                 {"IntID", "00001"}, {"DateTime", "14.02.2025 10:15:00"},
                 {"Filename", "RVM123_1234567890-00001.xml"}})
            table.PutFieldString(column, rvm::Utf8ToCp1251(value));
        table.Post();
    }
    {
        TDataEntry2Dlg& entry2 = *window.DataEntry2Dlg;
        entry2.show();
        Save(&entry2, "entry-art123");
        // The grid's far columns, with their long titles.
        QScrollBar* across = entry2.DBGrid1->horizontalScrollBar();
        // The bar is moved to three quarters of its range, which shows the far columns while the
        // first ones scroll out of view.
        across->setValue(across->maximum() * 3 / 4);
        Save(&entry2, "entry-art123-grid-end");
        across->setValue(0);
        // The checkbox is clicked once to show every row, so Last can reach the sent row. It is
        // clicked again afterwards, which turns the display back.
        entry2.CheckBox1->click();
        entry2.DataSet().Last();
        Save(&entry2, "entry-art123-exported");
        entry2.CheckBox1->click();
        entry2.DataSet().Close();
        entry2.hide();
    }

    // The cover letter of a file of two notifications, with the project the
    // built program ships.
    {
        const rvm::AppFolders& folders = rvm::ProgramFolders();
        // AppDir is joined to the file name without a separator. The project is copied from dist
        // beside the executable.
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/dist/qm.rav"),
                    Q(folders.AppDir()) + QStringLiteral("qm.rav"));
        // A letter that cannot be built is reported on stderr, and the remaining pictures are
        // still taken.
        try {
            TReportPreview preview(rvm::report::RenderLetter(folders, {"2", "0", "0", "", ""}),
                                   &window);
            preview.show();
            Save(&preview, "letter-preview");
            preview.ZoomBox->setCurrentIndex(1);  // the whole page
            Save(&preview, "letter-preview-page");
            preview.hide();
        } catch (const rvm::Error& e) {
            std::fprintf(stderr, "letter-preview: %s\n", e.what());
        }
    }

    // The printed inquiries of the entry window over the same table: the
    // history of the person of the notifications and the unsent ones.
    {
        const rvm::AppFolders& folders = rvm::ProgramFolders();
        // The inquiries read the same Art. 62 table the entry window was photographed on.
        const rvm::report::InquirySource source{folders.DataDir(), "2-ЛНЧ", "1234567890",
                                                rvm::Utf8ToCp1251("Примерна фирма ООД")};
        const rvm::report::PersonShown person{"ЕГН", "7501020018", "ИВАН", "ПЕТРОВ", "ГЕОРГИЕВ"};
        const std::pair<rvm::report::Document, const char*> inquiries[] = {
            {rvm::report::PersonHistory(source, person), "inquiry-history"},
            {rvm::report::UnsentList(source), "inquiry-unsent"}};
        // Each document gets its own preview, which is destroyed at the end of its pass.
        for (const auto& [document, name] : inquiries) {
            TReportPreview preview(document, &window);
            preview.show();
            preview.ZoomBox->setCurrentIndex(1);  // the whole page
            Save(&preview, name);
            preview.hide();
        }
    }

    // The prompter set at the start is cleared before the local `prompter` goes away.
    SetPrompter(nullptr);
    return 0;
}
