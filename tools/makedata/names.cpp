#include "names.h"

#include <initializer_list>

namespace vg::makedata::names {
namespace {

QStringList list(std::initializer_list<const char*> words) {
    QStringList out;
    out.reserve(qsizetype(words.size()));
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

} // namespace

const QStringList& brandRoots() {
    static const QStringList l = list(
        {"АМУР",    "ВОСТОК",   "ДАЛЬ",    "ТАЙГА",    "ОКЕАН",   "ЛОТОС",    "КЕДР",
         "ЯНТАРЬ",  "ГАРАНТ",   "СТАНДАРТ", "ПРОФИ",   "МАСТЕР",  "ЭКСПРЕСС", "ЛИДЕР",
         "ФАВОРИТ", "ОРИОН",    "АЛЬЯНС",  "ВЕКТОР",   "ГЛОБУС",  "ДЕЛЬТА",   "ЗЕНИТ",
         "ИМПУЛЬС", "КАСКАД",   "МЕРИДИАН", "ПАРУС",   "РАДУГА",  "СИГМА",    "СПЕКТР",
         "ТРИУМФ",  "ФОРТУНА",  "АТЛАНТ",  "БРИЗ",     "ВИКТОРИЯ", "ГРАНД",   "ДИАЛОГ",
         "ЕВРАЗИЯ", "ЖЕМЧУЖИНА", "ИСТОК",  "КРИСТАЛЛ", "МАГНАТ",  "НИКА",     "ОЛИМП",
         "ПРЕСТИЖ", "РУБИН",    "САКУРА",  "ТЕМП",     "УСПЕХ",   "ФЕНИКС",   "ЭЛИТА",
         "ЭТАЛОН",  "СОЮЗ",     "ВЕСТА",   "ВЕСТГРАД", "ХИНГАН",  "УССУРИ",   "БАЙКАЛ",
         "АВРОРА",  "ГЕЛИОС",   "ЛАЗУРЬ",  "МЕТЕОР",   "ПОЛЮС",   "СЕВЕР",    "СОКОЛ",
         "ТИТАН",   "ЧАЙКА",    "ЯКОРЬ",   "АЛЬФА",    "ОМЕГА",   "БЕРКУТ",   "ВОЛНА"});
    return l;
}

const QStringList& brandSuffixes() {
    static const QStringList l =
        list({"СТРОЙ", "ТРЕЙД", "СЕРВИС", "ИНВЕСТ", "ТРАНС", "ТЕХ", "ЛЕС", "МЕД", "ОПТ",
              "ПРОМ", "ЭНЕРГО", "ДВ", "ПЛЮС", "М", "2000", "АВТО", "ГРУПП", "ХОЛДИНГ"});
    return l;
}

const QStringList& brandTails() {
    static const QStringList l = list({"МИР", "ЛАЙН", "ЦЕНТР", "ДОМ", "ГРАД", "ПРОФ", "ЭКСПЕРТ",
                                       "ЛЮКС", "ПЛЮС", "СИТИ", "МАРКЕТ", "СНАБ", "КОМПЛЕКТ"});
    return l;
}

const QStringList& districts() {
    static const QStringList l = list(
        {"ЦЕНТРАЛЬН", "ЖЕЛЕЗНОДОРОЖН", "КИРОВСК", "КРАСНОФЛОТСК", "ИНДУСТРИАЛЬН", "СЕВЕРН"});
    return l;
}

Person person(quint64 a, quint64 b, quint64 c, bool female) {
    static const QStringList surnames = list(
        {"Иванов",   "Петров",   "Сидоров",  "Кузнецов", "Смирнов",  "Попов",    "Васильев",
         "Соколов",  "Михайлов", "Новиков",  "Фёдоров",  "Морозов",  "Волков",   "Алексеев",
         "Лебедев",  "Семёнов",  "Егоров",   "Павлов",   "Козлов",   "Степанов", "Николаев",
         "Орлов",    "Андреев",  "Макаров",  "Никитин",  "Захаров",  "Зайцев",   "Соловьёв",
         "Борисов",  "Яковлев",  "Григорьев", "Романов", "Воробьёв", "Сергеев",  "Кириллов",
         "Медведев", "Тарасов",  "Белов",    "Комаров",  "Киселёв",  "Ильин",    "Гусев",
         "Титов",    "Кудрявцев", "Баранов", "Куликов",  "Алексин",  "Субботин", "Шилов",
         "Осипов",   "Ткаченко", "Бондаренко", "Коваленко", "Ким",    "Пак",      "Цой"});
    static const QStringList men = list({"Александр", "Алексей", "Андрей", "Виктор", "Владимир",
                                         "Дмитрий", "Евгений", "Игорь", "Михаил", "Николай",
                                         "Олег", "Павел", "Сергей", "Юрий", "Геннадий"});
    static const QStringList women =
        list({"Анна", "Елена", "Ирина", "Людмила", "Марина", "Наталья", "Ольга", "Светлана",
              "Татьяна", "Галина", "Валентина", "Оксана"});
    static const QStringList fathers =
        list({"Александров", "Алексеев", "Андреев", "Викторов", "Владимиров", "Дмитриев",
              "Евгеньев", "Игорев", "Михайлов", "Николаев", "Олегов", "Павлов", "Сергеев",
              "Юрьев", "Геннадьев"});
    Person p;
    p.surname = surnames[qsizetype(a % quint64(surnames.size()))];
    const bool invariant = p.surname.endsWith(u'о') || p.surname == u"Ким" ||
                           p.surname == u"Пак" || p.surname == u"Цой";
    if (female && !invariant)
        p.surname += u'а';
    p.firstName = female ? women[qsizetype(b % quint64(women.size()))]
                         : men[qsizetype(b % quint64(men.size()))];
    p.patronymic = fathers[qsizetype(c % quint64(fathers.size()))] + (female ? QStringLiteral("на") : QStringLiteral("ич"));
    return p;
}

const QStringList& towns() {
    static const QStringList l =
        list({"Вестград", "Заречный", "Кедровый", "Светлогорск", "Соколовка", "Берёзовка"});
    return l;
}

const QStringList& townPhoneCodes() {
    static const QStringList l = list({"4212", "42135", "42137", "42141", "42153", "42144"});
    return l;
}

const QStringList& mobileCodes() {
    static const QStringList l = list({"914", "924", "909", "962", "984"});
    return l;
}

const QStringList& phoneRemarks() {
    static const QStringList l = list(
        {"приёмная", "бухгалтерия", "директор", "факс", "тел./факс", "отдел продаж",
         "отдел кадров", "диспетчер", "круглосуточно", "касса", "регистратура", "склад",
         "сервисный отдел", "справочная", "администратор", "заказ столиков", "отдел снабжения",
         "главный инженер", "приёмная, факс", "менеджер", "юрист", "горячая линия"});
    return l;
}

const QStringList& firmNotes() {
    static const QStringList l = list(
        {"Работаем без выходных",
         "Доставка по городу бесплатно",
         "Оптом и в розницу",
         "Круглосуточно",
         "Скидки пенсионерам и студентам",
         "Гарантия качества",
         "Наличный и безналичный расчёт",
         "Принимаем заказы по телефону",
         "Выезд специалиста на дом",
         "Официальный дилер",
         "Собственное производство",
         "Работаем с 1995 года",
         "Бесплатная консультация",
         "Кредит, рассрочка",
         "Сезонные распродажи",
         "Изготовление на заказ",
         "Проведение банкетов и свадеб",
         "Бизнес-ланч с 12:00 до 15:00",
         "Лицензия на все виды работ",
         "Вызов мастера на дом",
         "Гибкая система скидок",
         "Ремонт любой сложности",
         "Большой выбор, низкие цены",
         "Подарочные сертификаты",
         "Работаем по всему Дальнему Востоку"});
    return l;
}

const QStringList& reportNotes() {
    static const QStringList l = list(
        {"Режим работы: пн-пт 9:00-18:00, сб 10:00-15:00, вс выходной",
         "Режим работы: ежедневно 10:00-22:00",
         "Режим работы: круглосуточно, без выходных",
         "Режим работы: пн-пт 8:30-17:30, обед 12:30-13:30",
         "Приём по предварительной записи",
         "Обслуживание юридических и физических лиц",
         "Режим работы: пн-сб 9:00-20:00"});
    return l;
}

const QStringList& addressNotes() {
    static const QStringList l = list(
        {"2 этаж", "3 этаж, направо", "вход со двора", "цокольный этаж", "отдельный вход с торца",
         "здание бизнес-центра", "ТЦ «Амур», павильон 12", "рядом с остановкой «Универмаг»",
         "напротив рынка", "1 этаж, вход с улицы", "территория завода, проходная №2"});
    return l;
}

const QStringList& ownershipForms() {
    static const QStringList l =
        list({"Частная", "Муниципальная", "Государственная", "Смешанная", "Общественная"});
    return l;
}

QString transliterate(const QString& text) {
    static const char* const table[] = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    QString out;
    out.reserve(text.size() * 2);
    for (QChar ch : text.toLower()) {
        const char16_t c = ch.unicode();
        if (c >= u'а' && c <= u'я')
            out += QLatin1String(table[c - u'а']);
        else if (c == u'ё')
            out += u'e';
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += ch;
        else if ((c == u' ' || c == u'-') && !out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
    }
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

QString titleCase(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter())
            ch = ch.toUpper();
        start = !ch.isLetterOrNumber();
    }
    return out;
}

} // namespace vg::makedata::names
