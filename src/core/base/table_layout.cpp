#include "core/base/table_layout.h"

#include <cstdint>
#include <cstdlib>

#include "core/dbf/dbf_table.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "core/dbf/os_file.h"

namespace rvm {
namespace {

// Column names are stored in capitals and compared without regard to case.
std::string Upper(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

struct Column {
    std::string name;
    std::uint32_t width = 0;
};

// "F1;C;2;0" -> F1, 2.
Column FromSpec(const std::string& spec) {
    const std::size_t first = spec.find(';');
    const std::size_t second = spec.find(';', first + 1);
    const std::size_t third = spec.find(';', second + 1);
    return {Upper(spec.substr(0, first)),
            std::uint32_t(std::strtoul(spec.substr(second + 1, third - second - 1).c_str(),
                                       nullptr, 10))};
}

}  // namespace

void RequireLayout(const std::string& path, const std::vector<std::string>& specs) {
    std::vector<dbf::FieldDef> fields;
    {
        dbf::DbfTable table(path, dbf::TableAccess::Read);
        fields = table.Fields();
    }
    for (const std::string& spec : specs) {
        const Column wanted = FromSpec(spec);
        const dbf::FieldDef* found = nullptr;
        for (const dbf::FieldDef& f : fields)
            if (Upper(f.name) == wanted.name) found = &f;
        if (!found)
            throw Error(Format("Таблицата %s няма колона %s: не е във формата на програмата.",
                               path, wanted.name));
        if (found->width != wanted.width)
            throw Error(Format("Колоната %s на таблицата %s е широка %d знака, а трябва да е %d: "
                               "таблицата не е във формата на програмата.",
                               wanted.name, path, int(found->width), int(wanted.width)));
    }
}

void RequireNotificationLayout(const AppFolders& folders, NotificationKind kind) {
    RequireLayout(dbf::ResolveFileName(folders.DataDir() + ActiveTableName(kind)),
                  kind == NotificationKind::Art62 ? Art62FieldSpecs() : Art123FieldSpecs());
}

}  // namespace rvm
