#include "clipboardcopy.h"

#include "browse/announce.h"

#include "data/cp1251.h"
#include "data/query.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vg::reports {

QString cardClipboardText(const QString& name, const QStringList& cardLines,
                          const QStringList& rubricLines) {
    QStringList all{name};
    all += cardLines;
    all += rubricLines;
    return all.join(QStringLiteral("\r\n"));
}

QStringList firstAddressRubrics(data::Connection& base, qint64 firmId) {
    data::Query address(base, QStringLiteral("Query_ADDRESS"));
    address.setSql(QStringList{QStringLiteral("SELECT id as add_id FROM ADDRESS"),
                               QStringLiteral("WHERE ADDRESS.firm_id = :ID_FIRM")});
    address.setParam(1, firmId);
    address.run();
    // A firm without an address has no rubrics; an address row of ID 0 is another firm's.
    if (address.eof())
        return {};
    const qint64 addressId = address.integer(u"add_id");

    data::Query rubrics(base, QStringLiteral("Query_ACTIVITY"));
    rubrics.setSql(QStringList{
        QStringLiteral("SELECT ACTIVITY.NAME AS ACTIVITY_NAME FROM ADDRESS_ACTIVITY, ACTIVITY"),
        QStringLiteral("WHERE ADDRESS_ACTIVITY.ADDRESS_ID= :ID_ADDRESS AND "
                       "ACTIVITY.id=ADDRESS_ACTIVITY.ACTIVITY_ID"),
        QStringLiteral("ORDER BY ACTIVITY_NAME ASC")});
    rubrics.setParam(1, addressId);
    rubrics.run();
    QStringList out;
    for (rubrics.first(); !rubrics.eof(); rubrics.next())
        out << rubrics.text(u"ACTIVITY_NAME", 80);
    return out;
}

QString cp1251MimeType() { return QStringLiteral("text/plain;charset=windows-1251"); }

void setClipboardText(const QString& text) {
    // Plain text for every reader, and the directory's own code page beside it for those
    // that ask for 8-bit text; on Windows the system derives CF_TEXT and CF_LOCALE from the
    // Unicode text by the user's locale.
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(cp1251MimeType(), data::toCp1251(text));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void copyCard(QWidget* from, const QString& text) {
    setClipboardText(text);
    vg::browse::announce(from, QStringLiteral("Карточка предприятия скопирована в буфер обмена"));
}

} // namespace vg::reports
