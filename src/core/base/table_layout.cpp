/*
 * Checks a table's columns against the program's field specs before any row is used. Each spec is
 * parsed, its column looked up by name, and only its width compared; a missing column or a
 * different width throws an Error naming table and column. The path and notification variants open
 * the table read-only or pick the specs for the kind, then share the same check.
 */
#include "core/base/table_layout.h"

#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/records/layouts.h"

namespace rvm {

void RequireLayout(const dbf::DbfTable& table, const std::vector<std::string>& specs) {
    for (const std::string& spec : specs) {
        dbf::FieldDef wanted;
        if (!dbf::ParseFieldSpec(spec, wanted)) continue;  // the layouts are ours
        // FieldNumber counts from 1 and returns 0 for a missing column, hence the number - 1
        // below.
        const int number = table.FieldNumber(wanted.name);
        if (number == 0)
            throw Error(Format("Таблицата %s няма колона %s: не е във формата на програмата.",
                               table.Path(), wanted.name));
        const dbf::FieldDef& found = table.Fields()[std::size_t(number - 1)];
        // Only the width is compared; type and decimals are not checked here.
        if (found.width != wanted.width)
            throw Error(Format("Колоната %s на таблицата %s е широка %d знака, а трябва да е %d: "
                               "таблицата не е във формата на програмата.",
                               wanted.name, table.Path(), int(found.width), int(wanted.width)));
    }
}

void RequireLayout(const std::string& path, const std::vector<std::string>& specs) {
    RequireLayout(dbf::DbfTable(path, dbf::TableAccess::Read), specs);
}

const std::vector<std::string>& NotificationFieldSpecs(NotificationKind kind) {
    // Every kind other than Art62 gets the Art123 layout.
    return kind == NotificationKind::Art62 ? Art62FieldSpecs() : Art123FieldSpecs();
}

void RequireNotificationLayout(const AppFolders& folders, NotificationKind kind) {
    RequireLayout(dbf::ResolveFileName(folders.DataDir() + ActiveTableName(kind)),
                  NotificationFieldSpecs(kind));
}

}  // namespace rvm
