#pragma once

#include <optional>

#include <QDialog>

#include "core/dbf/dbf_dataset.h"
#include "core/employers/employer_selection.h"

class QPushButton;

namespace rvm::gui {

class DataSource;
class DbGrid;

// TLookupForm4, "Избор на работодател": the employer register listed for the
// parameters dialog to pick the employer to switch to. Picking switches
// nothing; the dialog does that on "Запис".
class TLookupForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TLookupForm4(QWidget* parent = nullptr);
    ~TLookupForm4() override;

    // Shows the register; the pick, or nullopt when the user cancelled.
    std::optional<EmployerChoice> Pick();

    DbGrid* DBGrid1;
    QPushButton* Button1;  // "Избор"
    QPushButton* Button2;  // "Отказ"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Choose();

    dbf::DbfDataSet register_;
    DataSource* source_;
    std::optional<EmployerChoice> choice_;
};

}  // namespace rvm::gui
