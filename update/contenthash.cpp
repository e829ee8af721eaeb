#include "contenthash.h"

#include "directoryschema.h"

#include "data/statement.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cstring>

namespace vg::update {
namespace {

void addNumber(QCryptographicHash& h, quint64 n) {
    uchar b[8];
    qToLittleEndian(n, b);
    h.addData(QByteArrayView(reinterpret_cast<const char*>(b), 8));
}

void addBytes(QCryptographicHash& h, QByteArrayView bytes) {
    addNumber(h, quint64(bytes.size()));
    h.addData(bytes);
}

} // namespace

QByteArray directoryContentHash(data::Connection& connection, const std::atomic<bool>* stop) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("vestgrad-content-1"));
    for (const SchemaTable& table : directorySchema()) {
        QByteArray sql = "SELECT ";
        for (int i = 0; i < table.columns.size(); ++i)
            sql += (i ? ", " : "") + quotedName(table.columns[i]);
        sql += " FROM " + quotedName(table.name) + " ORDER BY rowid";
        data::Statement rows(connection, sql);
        h.addData(QByteArrayView("T"));
        addBytes(h, table.name.toUtf8());
        const int columns = int(table.columns.size());
        int counted = 0;
        while (rows.step()) {
            if (stop && (++counted & 0xfff) == 0 && stop->load())
                return {};
            h.addData(QByteArrayView("R"));
            for (int c = 0; c < columns; ++c) {
                const int type = rows.type(c);
                const char tag = char('0' + type);
                h.addData(QByteArrayView(&tag, 1));
                switch (type) {
                case SQLITE_INTEGER:
                    addNumber(h, quint64(rows.integer(c)));
                    break;
                case SQLITE_FLOAT: {
                    const double v = rows.real(c);
                    quint64 bits;
                    static_assert(sizeof bits == sizeof v);
                    std::memcpy(&bits, &v, sizeof bits);
                    addNumber(h, bits);
                    break;
                }
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    addBytes(h, rows.bytes(c));
                    break;
                default:
                    break;
                }
            }
        }
    }
    return h.result();
}

} // namespace vg::update
