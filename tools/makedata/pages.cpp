/*
 * Turns the generated directory into HTML text: a page for one firm and two reference lists. A
 * page function gathers a body string from escaped pieces, wraps it with page() and encodes it as
 * UTF-8, matching the charset in the meta tag. For the reference lists, firmsOf() picks firms by
 * rubric name and one phone for each, and table() lays the rows out. Ids of rubrics, cities,
 * streets and notes count from 1, so they are reduced by one to index a list, while firstAddress
 * and firstPhone are plain indexes at which a run of rows begins. The directory is only read.
 */
#include "pages.h"

#include "adverts.h"
#include "kinds.h"
#include "rubrics.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>

namespace vg::makedata {
namespace {

// Apply this once, to plain text only: a second pass would turn "&amp;" into "&amp;amp;" and the
// reader would see the entity.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

// Only the title is escaped here. The body goes in as markup, so callers must escape every text
// they put into it. Both values are passed to one arg() call, which fills the places in a single
// pass, so a percent sign followed by a digit inside a title or body is not taken for a place
// marker.
QString page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
               "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
               "<html>\n<head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
               "<title>%1</title>\n</head>\n"
               "<body bgcolor=\"#FFFFFF\" text=\"#222222\" link=\"#1A4C8B\">\n%2</body>\n</html>\n")
        .arg(esc(title), body);
}

// One table row in plain text; table() does the escaping, so the fields must not hold markup.
struct Entry {
    QString name, phone, note;
};

QString table(const QString& heading, const QList<Entry>& rows) {
    // No rows gives no heading either, so a section whose rubric has no usable firm disappears
    // from the page.
    if (rows.isEmpty())
        return {};
    QString out = QStringLiteral("<h3><font color=\"#1A4C8B\">%1</font></h3>\n"
                                 "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\n")
                      .arg(esc(heading));
    bool odd = true;
    for (const Entry& e : rows) {
        out += QStringLiteral("<tr bgcolor=\"%1\"><td width=\"55%\">%2</td><td width=\"20%\"><b>%3</b></td>"
                              "<td>%4</td></tr>\n")
                   .arg(odd ? QStringLiteral("#FFFFFF") : QStringLiteral("#FEFCED"), esc(e.name), esc(e.phone),
                        esc(e.note));
        // Rows alternate between white and pale yellow, starting with white.
        odd = !odd;
    }
    return out + QStringLiteral("</table>\n");
}

// The three strings of a row are name, phone and note, in that order, matching Entry. They are
// decoded as UTF-8, since the literals hold Cyrillic text.
QList<Entry> fixed(std::initializer_list<std::array<const char*, 3>> rows) {
    QList<Entry> out;
    for (const auto& r : rows)
        out.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    return out;
}

// "X" -> «X», pair by pair: a page keeps to one kind of quotes.
QString guillemets(QString s) {
    // The direction depends only on a running toggle, not on the neighbouring letters, so the text
    // must hold its straight quotes in pairs. Guillemets already present are left alone and do not
    // move the toggle.
    bool open = true;
    for (QChar& c : s) {
        if (c == u'"') {
            c = open ? u'«' : u'»';
            open = !open;
        }
    }
    return s;
}

// What the town calls a firm: a trade by its trade and brand (СЛУЖБА ТАКСИ «ЗВЕЗДА», never
// its legal name), a person's business by its trade and the person, a body by its short name.
QString publicName(const Directory& d, const Firm& f) {
    // Firms outside the commercial sector keep their own name, with only the quotes changed.
    if (names::rubrics()[std::size_t(f.rubric) - 1].sector != names::Sector::Commercial)
        return guillemets(f.name);
    const Headline h = headlineOf(f.name, d.rubric(f.rubric).name);
    // The prefix is tested with its trailing space, so a name that merely begins with the same two
    // letters does not match.
    if (f.name.startsWith(QStringLiteral("ИП "))) // "ТАКСИ (ИП КУЛИКОВ Г.Д.)"
        return h.title + QStringLiteral(" (") + f.name + u')';
    return h.kicker.isEmpty() ? h.title : h.kicker + u' ' + h.title;
}

// How a page names the firms it lists: the state's bodies by their official names, the rest
// as the town calls them.
enum class Naming { Official, Public };

// The firms of a rubric as the page lists them, the first phone of the first address, and
// the address or the phone's remark.
QList<Entry> firmsOf(const Directory& d, const QString& rubric, int limit, bool withAddress, Naming naming,
                     const std::function<bool(const Firm&)>& take = {}) {
    // An unknown rubric leaves id at 0, which no firm's rubric should equal as ids count from 1,
    // so the result is an empty list. The name must match the directory's spelling exactly.
    int id = 0;
    for (const Rubric& r : d.rubrics)
        if (r.name == rubric)
            id = r.id;
    QList<Entry> out;
    for (const Firm& f : d.firms) {
        // Firms without an address are passed over before firstAddress is used as an index. An
        // empty take function converts to false and so lets every firm through.
        if (f.rubric != id || f.addressCount == 0 || (take && !take(f)))
            continue;
        const Address& a = d.addresses[std::size_t(f.firstAddress)];
        if (a.phoneCount == 0)
            continue;
        // The line the public calls: the dispatcher's, the enquiry desk's, else an unnamed one;
        // never the accounts department's.
        static const QStringList desks{QStringLiteral("диспетчер"),   QStringLiteral("аварийная служба"),
                                       QStringLiteral("справочная"),  QStringLiteral("регистратура"),
                                       QStringLiteral("дежурная часть"), QStringLiteral("приёмная"),
                                       QStringLiteral("канцелярия"),  QStringLiteral("приёмный покой")};
        // A noteId of 0 means the phone has no remark.
        const auto remarkOf = [&](const Phone& p) {
            return p.noteId > 0 ? d.phoneNotes.value(p.noteId - 1) : QString();
        };
        const Phone* best = &d.phones[std::size_t(a.firstPhone)];
        // A lower rank is better: 0 to 7 for a remark listed in desks, 8 for no remark, 9 for any
        // other remark. Phones with an unlisted remark, no remark and "справочная" rank 9, 8 and
        // 2, so the third is taken. The first phone starts with 8 or 9 and is ranked again at k =
        // 0, which gives a listed remark its true place.
        qsizetype rank = desks.size() + (remarkOf(*best).isEmpty() ? 0 : 1);
        for (int k = 0; k < a.phoneCount; ++k) {
            const Phone& p = d.phones[std::size_t(a.firstPhone) + std::size_t(k)];
            const QString r = remarkOf(p);
            const qsizetype at = r.isEmpty() ? desks.size() : desks.contains(r) ? desks.indexOf(r) : desks.size() + 1;
            // The strict comparison keeps the earlier phone when two rank equally.
            if (at < rank) {
                rank = at;
                best = &p;
            }
        }
        const Phone& ph = *best;
        // Only a remark from the desks list is shown to the reader; for other phones the column
        // stays empty.
        const QString remark = rank < desks.size() ? remarkOf(ph) : QString();
        QString where = d.addressLine(a);
        // The first city is the one the page is about, so its name is dropped from the line; 2 is
        // the length of the comma and space. Addresses in other towns keep theirs.
        if (where.startsWith(d.cities.front() + QStringLiteral(", ")))
            where = where.mid(d.cities.front().size() + 2);
        // A body without a full name falls back to its public name even on an official list.
        const QString name = naming == Naming::Official && !f.fullName.isEmpty() ? f.fullName.toString() : publicName(d, f);
        out.push_back({name, ph.name, withAddress ? where : remark});
        // The limit is tested after a row is added, so it counts listed firms and not the ones
        // skipped above.
        if (out.size() >= limit)
            break;
    }
    return out;
}

// "4 адреса", "11 адресов".
QString addressesCount(int n) {
    // Russian picks the noun by the last digit, except that 11 to 14 take the plural genitive: 21
    // gives "21 адрес", 22 gives "22 адреса", but 111 has tens = 11 and gives "111 адресов".
    const int tens = n % 100, ones = n % 10;
    const char* word = tens >= 11 && tens <= 14 ? "адресов" : ones == 1 ? "адрес" : ones >= 2 && ones <= 4 ? "адреса" : "адресов";
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

QString inTown(const QString& town) {
    // "в Вестграде", "в Заречном", "в Соколовке"
    if (town.endsWith(u"ый") || town.endsWith(u"ий"))
        return QStringLiteral("в ") + town.chopped(2) + QStringLiteral("ом");
    if (town.endsWith(u'а'))
        return QStringLiteral("в ") + town.chopped(1) + u'е';
    // Any other ending simply gains "е", which suits names ending in a hard consonant. A new town
    // with a different ending needs its own branch above.
    return QStringLiteral("в ") + town + u'е';
}

// The page's word on where the firm is and how to reach it: the address with its office and
// its note, or the towns of its branches; the phone to call; an invitation in the firm's way.
QString whereAndHow(const Directory& d, const Firm& f) {
    const Address& first = d.addresses[std::size_t(f.firstAddress)];
    QString text;
    if (f.addressCount == 1) {
        text = QStringLiteral("Ждём вас %1").arg(inTown(d.cities.value(first.cityId - 1)));
        // The street is named only when its id falls inside the list; otherwise the sentence ends
        // after the town. A house number of 0 is left out in the same way.
        if (first.streetId > 0 && first.streetId <= int(d.streets.size())) {
            text += QStringLiteral(" по адресу: ") + d.streets[std::size_t(first.streetId) - 1].name;
            if (first.number > 0)
                text += QStringLiteral(", ") + QString::number(first.number) + first.letter;
            if (!first.office.isEmpty())
                text += QStringLiteral(", офис ") + first.office;
        }
        text += u'.';
        // The note becomes a sentence of its own: "вход со двора" turns into "Вход со двора." and
        // a note already ending in punctuation gets no second mark.
        if (const QString note = first.note.toString().trimmed(); !note.isEmpty())
            text += u' ' + note.left(1).toUpper() + note.mid(1) + (note.back().isPunct() ? QString() : QStringLiteral("."));
    } else {
        QStringList towns;
        for (int k = 0; k < f.addressCount; ++k) {
            const QString town = inTown(d.cities.value(d.addresses[std::size_t(f.firstAddress) + std::size_t(k)].cityId - 1));
            // Several branches in one town name it once, in the order of first appearance.
            if (!towns.contains(town))
                towns << town;
        }
        text = QStringLiteral("У нас %1 %2: выберите ближайший к вам в списке ниже.")
                   .arg(addressesCount(f.addressCount), towns.join(QStringLiteral(" и ")));
    }
    // The phone comes from the first address even when the firm has many; without one the sentence
    // is left out.
    if (const QString phone = d.firstPhone(first); !phone.isEmpty())
        text += QStringLiteral(" Телефон для справок: %1.").arg(phone);
    const names::Profile& kind = names::profileOf(f.rubric - 1);
    text += kind.office ? QStringLiteral(" Будем рады сотрудничеству!") : QStringLiteral(" До встречи!");
    return text;
}

} // namespace

QByteArray firmPage(const Directory& d, const Firm& f, int founded) {
    const names::Profile& kind = names::profileOf(f.rubric - 1);
    QString body;
    body += QStringLiteral("<table width=\"100%\" cellpadding=\"8\" cellspacing=\"0\" bgcolor=\"#FFF3C4\">"
                           "<tr><td><h1><font color=\"#7A3E00\">%1</font></h1>")
                .arg(esc(guillemets(f.name)));
    if (!f.fullName.isEmpty())
        body += QStringLiteral("<p><i>%1</i></p>").arg(esc(f.fullName));
    body += QStringLiteral("</td></tr></table>\n");

    QStringList rubrics;
    // The page describes the firm by the rubrics of its first address; those of other branches are
    // not gathered.
    const Address& first = d.addresses[std::size_t(f.firstAddress)];
    for (int r = 0; r < first.rubricCount; ++r)
        rubrics << d.rubric(d.addressRubrics[std::size_t(first.firstRubric) + std::size_t(r)].activityId).name.toLower();
    // This is a copy because replace() edits in place, and the profile is shared by all firms of
    // the rubric.
    QString about = kind.about;
    about.replace(QStringLiteral("{rubric}"), rubrics.join(QStringLiteral(", ")))
        .replace(QStringLiteral("{year}"), QString::number(founded));
    body += QStringLiteral("<h3>О нас</h3>\n<p>%1</p>\n").arg(esc(about));
    body += QStringLiteral("<p>%1</p>\n").arg(esc(whereAndHow(d, f)));
    // A blank note is tested after trimming, as it would otherwise leave a paragraph holding just
    // a full stop.
    if (f.noteId > 0 && f.noteId <= d.notes.size() && !d.notes[f.noteId - 1].trimmed().isEmpty())
        body += QStringLiteral("<p><b>%1.</b></p>\n").arg(esc(d.notes[f.noteId - 1]));
    if (!f.note.isEmpty())
        body += QStringLiteral("<p><i>%1</i></p>\n").arg(esc(f.note));

    body += QStringLiteral("<h3>Адреса и телефоны</h3>\n<table border=\"0\" cellpadding=\"3\">\n");
    // A long chain is cut to 12 rows: a firm with 81 addresses shows 12 and the line below the
    // table mentions the other 69.
    const int shown = std::min(f.addressCount, 12);
    for (int k = 0; k < shown; ++k) {
        const Address& a = d.addresses[std::size_t(f.firstAddress) + std::size_t(k)];
        QStringList phones;
        for (int p = 0; p < a.phoneCount; ++p)
            phones << d.phones[std::size_t(a.firstPhone) + std::size_t(p)].name;
        body += QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>\n")
                    .arg(esc(d.addressLine(a)), esc(phones.join(QStringLiteral(", "))));
    }
    body += QStringLiteral("</table>\n");
    if (f.addressCount > shown)
        body += QStringLiteral("<p>и ещё %1 адресов в городе и крае.</p>\n").arg(f.addressCount - shown);
    body += QStringLiteral("<hr>\n<p><font size=\"2\" color=\"#777777\">Информация предоставлена "
                           "предприятием для справочника «Вестград 2008».</font></p>\n");
    return page(guillemets(f.name), body).toUtf8();
}

// Emergency and enquiry numbers are fixed text, while the remaining sections come from the
// directory. Where firmsOf() gets false for withAddress, the third column holds the phone's remark
// instead of the address.
QByteArray servicesPage(const Directory& d) {
    QString body = QStringLiteral("<h2><font color=\"#7A3E00\">Справочные службы Вестграда</font></h2>\n"
                                  "<p>Телефоны экстренных и справочных служб города. "
                                  "Код города — 4212.</p>\n");
    body += table(QStringLiteral("Экстренные службы"),
                  fixed({{"Единая дежурно-диспетчерская служба", "112", "круглосуточно"},
                         {"Пожарная охрана", "01", "круглосуточно"},
                         {"Милиция", "02", "круглосуточно"},
                         {"Скорая медицинская помощь", "03", "круглосуточно"},
                         {"Аварийная газовая служба", "04", "круглосуточно"}}));
    body += table(QStringLiteral("Городское хозяйство"),
                  firmsOf(d, QStringLiteral("ЖИЛИЩНО-КОММУНАЛЬНОЕ ХОЗЯЙСТВО"), 6, false, Naming::Public));
    body += table(QStringLiteral("Справки"), fixed({{"Городская справочная служба", "09", "с 8:00 до 22:00"},
                                                    {"Точное время", "100", ""},
                                                    {"Заказ междугородных разговоров", "07", ""}}));
    // The two lists are joined before table() sees them, so both rubrics share one heading, the
    // limit of 4 applies to each, and the section vanishes only if both are empty.
    body += table(QStringLiteral("Больницы и поликлиники"),
                  firmsOf(d, QStringLiteral("БОЛЬНИЦЫ"), 4, true, Naming::Public) + firmsOf(d, QStringLiteral("ПОЛИКЛИНИКИ"), 4, true, Naming::Public));
    body += table(QStringLiteral("Аптеки"), firmsOf(d, QStringLiteral("АПТЕКИ"), 5, true, Naming::Public));
    body += table(QStringLiteral("Такси"), firmsOf(d, QStringLiteral("ТАКСИ"), 5, false, Naming::Public));
    return page(QStringLiteral("Справочные службы"), body).toUtf8();
}

// Every section asks for official names and addresses. The limits of 20 and 30 apply per rubric,
// so a section built from two rubrics may hold up to 40 rows.
QByteArray stateBodiesPage(const Directory& d) {
    QString body = QStringLiteral("<h2><font color=\"#7A3E00\">Государственные органы</font></h2>\n"
                                  "<p>Органы власти и государственные учреждения Вестграда.</p>\n");
    body += table(QStringLiteral("Городская власть"), firmsOf(d, QStringLiteral("АДМИНИСТРАЦИЯ"), 20, true, Naming::Official));
    body += table(QStringLiteral("Федеральные службы"),
                  firmsOf(d, QStringLiteral("НАЛОГОВЫЕ ОРГАНЫ"), 20, true, Naming::Official) +
                      firmsOf(d, QStringLiteral("ПЕНСИОННЫЙ ФОНД"), 20, true, Naming::Official));
    body += table(QStringLiteral("Суды"), firmsOf(d, QStringLiteral("СУДЫ"), 30, true, Naming::Official));
    body += table(QStringLiteral("Правоохранительные органы"),
                  firmsOf(d, QStringLiteral("ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ"), 20, true, Naming::Official));
    body += table(QStringLiteral("Социальная защита и ЗАГС"),
                  firmsOf(d, QStringLiteral("СОЦИАЛЬНАЯ ЗАЩИТА"), 20, true, Naming::Official) + firmsOf(d, QStringLiteral("ЗАГСЫ"), 20, true, Naming::Official));
    return page(QStringLiteral("Государственные органы"), body).toUtf8();
}

} // namespace vg::makedata
