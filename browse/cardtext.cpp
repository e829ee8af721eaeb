#include "browse/cardtext.h"

#include "data/filenames.h"
#include "data/streetname.h"

#include <QFileInfo>

namespace vg::browse {
namespace {

// The number is trimmed and compared as text, so " 0 " ends the line but "00" does not.
bool endsAtStreet(const AddressParts& a, ZeroHouse zero) {
    return !a.hasNumber || (zero == ZeroHouse::EndsLine && a.number.trimmed() == u"0");
}

} // namespace

bool lineHasHouse(const AddressParts& a, ZeroHouse zero) {
    return !a.street.isEmpty() && !endsAtStreet(a, zero);
}

// Town "Omsk", street "Mira", number "12", letter "a", office "5" and note "yard" give "Omsk,
// Mira, 12a-5  (yard)". When the line ends at the street, office and note are dropped as well.
QString addressLine(const AddressParts& a, ZeroHouse zero) {
    // Each piece only appends, so cutting the whole line once equals cutting after each piece.
    QString line = a.town;
    if (a.street.isEmpty())
        return line.left(kAddressLineWidth);
    line += QStringLiteral(", ") + a.street;
    if (endsAtStreet(a, zero))
        return line.left(kAddressLineWidth);
    line += QStringLiteral(", ") + a.number;
    if (!a.buildingChar.isEmpty())
        line += a.buildingChar;
    if (!a.office.isEmpty())
        line += u'-' + a.office;
    if (!a.note.isEmpty())
        line += QStringLiteral("  (") + a.note + u')';
    return line.left(kAddressLineWidth);
}

MapAddress mapAddressFor(const QString& street, const QString& number, const QString& buildingChar) {
    MapAddress entry;
    const vg::data::StreetParts parts = vg::data::normaliseStreet(
        vg::data::stripStreetAbbreviation(street), vg::data::StreetUse::FirmAddress);
    entry.streetName = parts.name;
    entry.streetType = parts.type;
    entry.houseNumber = vg::data::mapHouseNumber(number, buildingChar);
    return entry;
}

QString phoneText(const QString& number, const QString& remark) {
    if (remark.isEmpty())
        return number;
    return number + QStringLiteral("  (") + remark + u')';
}

QString webAddress(const QString& name) {
    const QStringView head = QStringView(name).left(4);
    const bool whole = head == u"www." || head == u"http";
    return (whole ? name : QStringLiteral("http://") + name).left(kWebAddressWidth);
}

namespace {

// The scheme a value names in front of its first ":", in small letters; empty when it names
// none (a host with its port, "firm.ru:8080", names none).
QString leadingScheme(const QString& name) {
    const QString text = name.trimmed();
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype colon = 0;
    for (; colon < text.size() && text.at(colon) != u':'; ++colon) {
        const QChar c = text.at(colon);
        const bool schemeChar =
            isAsciiLetter(c) || (colon > 0 && (isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeChar)
            return {};
    }
    if (colon == 0 || colon == text.size())
        return {};
    const QStringView rest = QStringView(text).mid(colon + 1);
    qsizetype digits = 0;
    while (digits < rest.size() && isAsciiDigit(rest.at(digits)))
        ++digits;
    if (digits > 0 && (digits == rest.size() || rest.at(digits) == u'/'))
        return {};
    return text.left(colon).toLower();
}

bool isWebScheme(const QString& scheme) { return scheme == u"http" || scheme == u"https"; }

} // namespace

bool hasOtherScheme(const QString& name) {
    const QString scheme = leadingScheme(name);
    return !scheme.isEmpty() && !isWebScheme(scheme);
}

WebNode webNode(const QString& name) {
    const QString scheme = leadingScheme(name);
    if (!scheme.isEmpty()) {
        // "HTTP://..." is a web address as much as "http://..."; any other scheme opens nothing.
        const QString text = name.left(kWebAddressWidth);
        return {text, isWebScheme(scheme) ? text : QString()};
    }
    const QString web = webAddress(name);
    return {web, web};
}

bool isMailAddress(const QString& address) {
    // One "@" between a local part and a domain, nothing that could carry parameters or a
    // second target past the mail program ("?", "&", "#", "%" and the like), no blanks, no
    // control characters. The stored text holds no "%", so it is also its own decoding.
    const qsizetype at = address.indexOf(u'@');
    // Refuses -1 (no "@"), 0 (nothing before it), a second "@", and one in last place, as in "a@"
    // with position 1 and length 2.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return false;
    for (const QChar ch : address) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
            QStringView(u"?&#%<>\\\"()[],;:/").contains(ch))
            return false;
    }
    const QStringView domain = QStringView(address).mid(at + 1);
    if (domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(u".."))
        return false;
    // The domain is held to a list of allowed characters, with letters of any script, whereas the
    // local part only has to avoid the forbidden ones.
    for (const QChar ch : domain) {
        if (!(ch.isLetterOrNumber() || ch == u'.' || ch == u'-'))
            return false;
    }
    return true;
}

QUrl linkTarget(const QString& link) {
    QString text = link.trimmed();
    if (text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        // Built from the address as it stands, never from a decoded URL: "%3F" would turn
        // into parameters for the mail program.
        const QString address = text.mid(7);
        if (!isMailAddress(address))
            return {};
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address, QUrl::DecodedMode);
        return url.isValid() ? url : QUrl();
    }
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control)
            return {};
    }
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    return {};
}

QString htmlPageFile(const QString& appDir, const QString& htmlPath) {
    // Backslashes are turned first so that the checks below see one kind of separator: "..\a.htm"
    // becomes "../a.htm" and is refused.
    const QString name = QString(htmlPath.trimmed()).replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u':'))
        return {};
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    // Whole parts are compared, so a name like "a..b.htm" still passes.
    if (parts.contains(QStringLiteral("..")))
        return {};
    const QString found = vg::data::findFileNoCase(appDir, QStringLiteral("Html/") + name);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

} // namespace vg::browse
