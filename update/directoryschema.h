#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vg::update {

// The tables of the directory database and their columns, in the order of the schema. An
// update is checked, hashed and patched against this list only: a name that is not here
// never reaches a statement.
struct SchemaTable {
    QString name;
    QStringList columns;
    bool writtenByProgram = false; // counters, marks, settings: an update carries them whole
};

const std::vector<SchemaTable>& directorySchema();
const SchemaTable* findSchemaTable(const QString& name); // exact name; nullptr when unknown

// An identifier quoted for a statement ("Set" is a keyword of some engines' dialects).
QByteArray quotedName(const QString& name);

} // namespace vg::update
