// What an entry window's edit wrote without the checks, and its undoing.

#include <gtest/gtest.h>

#include "core/dbf/dbf_dataset.h"
#include "core/notifications/unchecked_edit.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

using dbf::DataSetState;
using Written = UncheckedEdit::Written;

class UncheckedEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CreateTable(dir_.File("t.dbf"), {"NAME;C;10;0", "ERRFLAG;C;1;0"});
        data_.SetDatabaseName(dir_.Path().string());
        data_.SetTableName("t.dbf");
        // The window's hooks: the checks see whether they are on, an edit
        // remembers the stored values.
        data_.BeforePost = [this](dbf::DbfDataSet&) { checkedPosts_ += edit_.ChecksOn(); };
        data_.AfterEdit = [this](dbf::DbfDataSet& d) { edit_.Remember(d); };
        data_.Open();
    }

    test::TempDir dir_;
    dbf::DbfDataSet data_;
    UncheckedEdit edit_;
    int checkedPosts_ = 0;
};

TEST_F(UncheckedEditTest, ANewRecordStoredUncheckedStaysInEditingMarked) {
    data_.Append();
    edit_.Store(data_, [&] { data_.SetFieldText("NAME", "Иван"); });
    EXPECT_EQ(edit_.What(), Written::NewRecord);
    EXPECT_EQ(checkedPosts_, 0);
    EXPECT_TRUE(edit_.ChecksOn());
    EXPECT_EQ(data_.State(), DataSetState::Edit);
    EXPECT_EQ(data_.RecordCount(), 1u);
    EXPECT_EQ(data_.GetFieldRaw("ERRFLAG"), " ");
    // A second pick keeps it the edit's own new record.
    edit_.Store(data_, [&] { data_.SetFieldText("NAME", "Петър"); });
    EXPECT_EQ(edit_.What(), Written::NewRecord);
    data_.Post();
    EXPECT_EQ(checkedPosts_, 1);
}

TEST_F(UncheckedEditTest, AStoredRecordGetsItsValuesBack) {
    data_.Append();
    data_.SetFieldText("NAME", "Иван");
    data_.SetFieldText("ERRFLAG", "0");
    data_.Post();
    edit_.Forget();
    checkedPosts_ = 0;

    edit_.Store(data_, [&] { data_.SetFieldText("NAME", "Петър"); });
    EXPECT_EQ(edit_.What(), Written::StoredRecord);
    edit_.Store(data_, [&] { data_.SetFieldText("NAME", "Стоян"); });
    EXPECT_EQ(data_.FieldText("NAME"), "Стоян");
    // The values as the first of the two edits found them.
    edit_.Restore(data_);
    EXPECT_EQ(data_.State(), DataSetState::Browse);
    EXPECT_EQ(data_.FieldText("NAME"), "Иван");
    EXPECT_EQ(data_.FieldText("ERRFLAG"), "0");
    EXPECT_EQ(checkedPosts_, 0);
    edit_.Forget();
    EXPECT_EQ(edit_.What(), Written::None);
}

TEST_F(UncheckedEditTest, AFailedStoreTurnsTheChecksBackOn) {
    data_.Append();
    data_.BeforePost = [](dbf::DbfDataSet&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(edit_.Store(data_, [] {}), std::runtime_error);
    EXPECT_TRUE(edit_.ChecksOn());
    EXPECT_EQ(edit_.What(), Written::None);
}

}  // namespace
}  // namespace rvm
