/*
 * Keeps the fixed list of directory tables that deltas are matched with, plus the lookup and
 * quoting used when statements are built from it. The list is built once, on first use, and never
 * changes, so the pointers findSchemaTable returns stay valid while the program runs.
 */
#include "directoryschema.h"

namespace vg::update {

// Column order matters: a delta whose columns come in another order is refused by applyRowDelta.
// The trailing true sets writtenByProgram, which is false unless given.
const std::vector<SchemaTable>& directorySchema() {
    static const std::vector<SchemaTable> tables = [] {
        const auto t = [](const char* name, std::initializer_list<const char*> columns,
                          bool written = false) {
            SchemaTable s{QString::fromLatin1(name), {}, written};
            for (const char* c : columns)
                s.columns << QString::fromLatin1(c);
            return s;
        };
        return std::vector<SchemaTable>{
            t("FIRM", {"ID", "NAME", "HTML_BOOL", "HTML_PATH", "PRIVATE_ID", "NOTE_ID", "NOTE"}),
            t("FIRM_FULL_NAME", {"FIRM_ID", "FULL_NAME"}),
            t("ADDRESS", {"ID", "FIRM_ID", "STREET_ID", "BUILDING_NUMBER", "BUILDING_CHAR", "OFFICE",
                          "NOTE", "CITY_ID"}),
            t("CITY", {"ID", "NAME"}),
            t("STREET", {"ID", "NAME"}),
            t("Phone", {"ADDRESS_ID", "NAME", "NOTE_ID"}),
            t("Phone_Note", {"ID", "NAME"}),
            t("EMAIL", {"FIRM_ID", "NAME"}),
            t("WWW", {"FIRM_ID", "NAME"}),
            t("NOTE", {"ID", "NAME"}),
            t("PRIVATE", {"ID", "NAME"}),
            t("ACTIVITY", {"ID", "NAME", "PARENT_ID"}),
            t("ADDRESS_ACTIVITY", {"ADDRESS_ID", "ACTIVITY_ID", "BANNER_BOOL"}),
            t("Banners_Tab", {"BANNER_NAME", "ADDRESS_ID", "ACTIVITY_ID", "BANNER_PRIORITY", "COUNTER",
                              "COUNTER1", "COUNTER2"},
              true),
            t("Banners_Main_Tab", {"ID", "Image", "Last"}, true),
            t("SETTINGS", {"NAME", "Set", "Remember"}, true),
            t("MAP_LINK_TAB", {"ID", "STREET_ID", "NUMBER", "X", "Y"}),
            t("MAP_STREET_LINKS", {"ID", "NAME"}),
            t("MAP_STREET_NAMES", {"ID", "NAME", "X", "Y"}),
        };
    }();
    return tables;
}

// Case counts here, so "PHONE" does not find Phone; callers must handle the null result.
const SchemaTable* findSchemaTable(const QString& name) {
    for (const SchemaTable& t : directorySchema()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// An inner quote is doubled so that it cannot end the identifier early: a"b becomes "a""b".
QByteArray quotedName(const QString& name) {
    QByteArray q = name.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

} // namespace vg::update
