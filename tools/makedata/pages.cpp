#include "pages.h"

#include <QStringList>
#include <algorithm>

namespace vg::makedata {
namespace {

QString esc(const QString& s) { return s.toHtmlEscaped(); }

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

struct Entry {
    const char* name;
    const char* phone;
    const char* note;
};

QString table(const char* heading, std::initializer_list<Entry> rows) {
    QString out = QStringLiteral("<h3><font color=\"#1A4C8B\">%1</font></h3>\n"
                                 "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\n")
                      .arg(esc(QString::fromUtf8(heading)));
    bool odd = true;
    for (const Entry& e : rows) {
        out += QStringLiteral("<tr bgcolor=\"%1\"><td width=\"55%\">%2</td><td width=\"20%\"><b>%3</b></td>"
                              "<td>%4</td></tr>\n")
                   .arg(odd ? QStringLiteral("#FFFFFF") : QStringLiteral("#FEFCED"),
                        esc(QString::fromUtf8(e.name)), esc(QString::fromUtf8(e.phone)),
                        esc(QString::fromUtf8(e.note)));
        odd = !odd;
    }
    return out + QStringLiteral("</table>\n");
}

} // namespace

QByteArray firmPage(const Directory& d, const Firm& f, int founded) {
    QString body;
    body += QStringLiteral("<table width=\"100%\" cellpadding=\"8\" cellspacing=\"0\" bgcolor=\"#FFF3C4\">"
                           "<tr><td><h1><font color=\"#7A3E00\">%1</font></h1>")
                .arg(esc(f.name));
    if (!f.fullName.isEmpty())
        body += QStringLiteral("<p><i>%1</i></p>").arg(esc(f.fullName));
    body += QStringLiteral("</td></tr></table>\n");

    QStringList rubrics;
    const Address& first = d.addresses[std::size_t(f.firstAddress)];
    for (int r = 0; r < first.rubricCount; ++r)
        rubrics << d.rubric(d.addressRubrics[std::size_t(first.firstRubric + r)].activityId).name.toLower();
    body += QStringLiteral("<h3>О компании</h3>\n<p>Мы работаем в Вестграде с %1 года. "
                           "Основные направления нашей работы: %2.</p>\n")
                .arg(founded)
                .arg(esc(rubrics.join(QStringLiteral(", "))));
    if (f.noteId > 0 && f.noteId <= d.notes.size() && !d.notes[f.noteId - 1].trimmed().isEmpty())
        body += QStringLiteral("<p><b>%1.</b></p>\n").arg(esc(d.notes[f.noteId - 1]));
    body += QStringLiteral("<p>Будем рады видеть вас среди наших клиентов! Звоните, приходите — "
                           "наши специалисты ответят на все ваши вопросы.</p>\n");

    body += QStringLiteral("<h3>Адреса и телефоны</h3>\n<table border=\"0\" cellpadding=\"3\">\n");
    const int shown = std::min(f.addressCount, 12);
    for (int k = 0; k < shown; ++k) {
        const Address& a = d.addresses[std::size_t(f.firstAddress + k)];
        QStringList phones;
        for (int p = 0; p < a.phoneCount; ++p)
            phones << d.phones[std::size_t(a.firstPhone + p)].name;
        body += QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>\n")
                    .arg(esc(d.addressLine(a)), esc(phones.join(QStringLiteral(", "))));
    }
    body += QStringLiteral("</table>\n");
    if (f.addressCount > shown)
        body += QStringLiteral("<p>и ещё %1 адресов в городе и крае.</p>\n").arg(f.addressCount - shown);
    if (!f.note.isEmpty())
        body += QStringLiteral("<p>%1</p>\n").arg(esc(f.note));
    body += QStringLiteral("<hr>\n<p><font size=\"2\" color=\"#777777\">Информация предоставлена "
                           "предприятием для справочника «Вестград 2008».</font></p>\n");
    return page(f.name, body).toUtf8();
}

QByteArray servicesPage() {
    QString body = QStringLiteral("<h2><font color=\"#7A3E00\">Справочные службы Вестграда</font></h2>\n"
                                  "<p>Телефоны экстренных и справочных служб города. "
                                  "Код города — 4212.</p>\n");
    body += table("Экстренные службы",
                  {{"Единая дежурно-диспетчерская служба", "112", "круглосуточно"},
                   {"Пожарная охрана", "01", "круглосуточно"},
                   {"Милиция", "02", "круглосуточно"},
                   {"Скорая медицинская помощь", "03", "круглосуточно"},
                   {"Аварийная газовая служба", "04", "круглосуточно"},
                   {"Спасательная служба на воде", "(4212) 31-20-11", "с мая по сентябрь"}});
    body += table("Городское хозяйство",
                  {{"Водоканал, аварийно-диспетчерская служба", "(4212) 32-55-01", "круглосуточно"},
                   {"Горэлектросеть, диспетчер", "(4212) 38-10-24", "круглосуточно"},
                   {"Теплосеть, диспетчер", "(4212) 38-44-70", "круглосуточно"},
                   {"Единая диспетчерская ЖКХ", "(4212) 41-00-41", "круглосуточно"},
                   {"Служба лифтового хозяйства", "(4212) 33-18-62", "круглосуточно"}});
    body += table("Справки",
                  {{"Городская справочная служба", "09", "с 8:00 до 22:00"},
                   {"Справочная железнодорожного вокзала", "(4212) 38-33-00", "круглосуточно"},
                   {"Справочная аэропорта", "(4212) 26-20-09", "круглосуточно"},
                   {"Справочная автовокзала", "(4212) 56-10-56", "с 6:00 до 21:00"},
                   {"Речной вокзал", "(4212) 39-41-16", "в навигацию"},
                   {"Точное время", "100", ""},
                   {"Бюро погоды", "(4212) 32-90-90", ""},
                   {"Справочная аптек", "(4212) 21-37-37", "с 8:00 до 20:00"},
                   {"Справочная больниц о поступивших", "(4212) 32-19-44", "круглосуточно"}});
    body += table("Связь и транспорт",
                  {{"Бюро ремонта телефонов", "(4212) 30-00-08", ""},
                   {"Заказ междугородных разговоров", "07", ""},
                   {"Диспетчерская городского транспорта", "(4212) 47-21-30", "с 6:00 до 23:00"},
                   {"Эвакуация автомобилей", "(4212) 45-77-00", "круглосуточно"},
                   {"Такси «Вестград»", "(4212) 50-50-50", "круглосуточно"}});
    return page(QStringLiteral("Справочные службы"), body).toUtf8();
}

QByteArray stateBodiesPage() {
    QString body = QStringLiteral("<h2><font color=\"#7A3E00\">Государственные органы</font></h2>\n"
                                  "<p>Органы власти и государственные учреждения Вестграда.</p>\n");
    body += table("Городская власть",
                  {{"Администрация г. Вестграда, приёмная мэра", "(4212) 32-41-00", "ул. Карла Маркса, 66"},
                   {"Городская дума, приёмная председателя", "(4212) 32-52-08", "ул. Карла Маркса, 66"},
                   {"Общественная приёмная мэра", "(4212) 32-41-10", "пн-пт 9:00-17:00"},
                   {"Администрация Центрального района", "(4212) 31-47-02", ""},
                   {"Администрация Железнодорожного района", "(4212) 38-22-15", ""},
                   {"Администрация Кировского района", "(4212) 32-08-44", ""}});
    body += table("Федеральные службы",
                  {{"Инспекция ФНС по Центральному району", "(4212) 41-75-00", "справочная"},
                   {"Управление Пенсионного фонда", "(4212) 30-12-40", "горячая линия"},
                   {"Управление Федеральной миграционной службы", "(4212) 40-56-20", ""},
                   {"Управление Роспотребнадзора", "(4212) 27-47-44", "приём жалоб"},
                   {"Управление Федеральной регистрационной службы", "(4212) 31-06-60", ""},
                   {"Отдел ГИБДД", "(4212) 38-91-00", "дежурная часть"}});
    body += table("Суды и прокуратура",
                  {{"Прокуратура города", "(4212) 32-66-02", ""},
                   {"Центральный районный суд", "(4212) 32-15-80", "канцелярия"},
                   {"Арбитражный суд", "(4212) 91-08-00", "справочная"},
                   {"Мировые судьи Центрального района", "(4212) 31-25-19", ""}});
    body += table("Социальная сфера",
                  {{"Управление образования", "(4212) 32-77-21", ""},
                   {"Управление здравоохранения", "(4212) 32-94-60", ""},
                   {"Центр социальной поддержки населения", "(4212) 45-13-13", ""},
                   {"Отдел ЗАГС", "(4212) 32-45-53", "пн-сб"},
                   {"Городской военный комиссариат", "(4212) 38-40-30", ""},
                   {"Центр занятости населения", "(4212) 21-56-02", ""}});
    return page(QStringLiteral("Государственные органы"), body).toUtf8();
}

} // namespace vg::makedata
