/*
 * Supplies the vocabulary of the sample directory: word lists for brands, places, phones and
 * notes, people with their Russian case forms, and conversions of spelling and capitals. Nothing
 * here draws random numbers; phrase() and person() reduce the caller's numbers modulo the length
 * of a list, so equal numbers give equal names. The lists are static locals, built on first call
 * and returned by reference. A person is assembled in the nominative, and the genitive forms are
 * derived from it on request by looking at the endings.
 */
#include "names.h"

#include <algorithm>
#include <initializer_list>

namespace vg::makedata::names {
namespace {

// The literals are read as UTF-8, so the source has to be compiled with that as its narrow
// character set.
QStringList list(std::initializer_list<const char*> words) {
    QStringList out;
    out.reserve(qsizetype(words.size()));
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

} // namespace

// The business list contains the general one: 7 suffixes that suit any firm, then 18 more, 25 in
// all.
const QStringList& brandSuffixes(bool business) {
    static const QStringList any =
        list({"ПЛЮС", "ЛЮКС", "М", "2000", "ЦЕНТР", "СЕРВИС", "ВОСТОК"});
    static const QStringList all =
        any + list({"ТРЕЙД",  "ИНВЕСТ", "ГРУПП",  "ХОЛДИНГ", "ЭКСПЕРТ", "КОМ",    "ИНФО",
                    "ИМПОРТ", "ЭКСПОРТ", "АЗИЯ",  "КОНСАЛТ", "СИСТЕМ",  "РЕСУРС", "ПАРТНЁР",
                    "СНАБ",   "ДЕВЕЛОПМЕНТ", "МЕНЕДЖМЕНТ", "ИНТЕР"});
    return business ? all : any;
}

// The lists nest, each built from the one before: 12 tails for any firm, 16 for a shop, 22 for a
// supplier. A word added to the first therefore reaches all three.
const QStringList& brandTails(Tails which) {
    static const QStringList any = list({"МИР", "ЦЕНТР", "ДОМ", "ПРОФ", "ЭКСПЕРТ", "ЛЮКС", "ПЛЮС",
                                         "СЕРВИС", "СТАНДАРТ", "МАСТЕР", "СТИЛЬ", "ГАРАНТ"});
    static const QStringList shop = any + list({"ГРАД", "МАРКЕТ", "ТОРГ", "ДВОР"});
    static const QStringList supplier = shop + list({"СНАБ", "КОМПЛЕКТ", "ИНВЕСТ", "КОМ", "ТРЕЙД", "ОПТ"});
    return which == Tails::Supplier ? supplier : which == Tails::Shop ? shop : any;
}

// Stems without an ending: the caller adds the one that agrees with its noun. The masculine
// differs between them, ЦЕНТРАЛЬН-ЫЙ but КИРОВСК-ИЙ.
const QStringList& districts() {
    static const QStringList l = list(
        {"ЦЕНТРАЛЬН", "ЖЕЛЕЗНОДОРОЖН", "КИРОВСК", "КРАСНОФЛОТСК", "ИНДУСТРИАЛЬН", "СЕВЕРН"});
    return l;
}

// Feminine adjectives, in agreement with the nouns of companyNouns(); a word of another gender in
// either list would break a pair such as АМУРСКАЯ КОМПАНИЯ.
const QStringList& regions() {
    static const QStringList l = list(
        {"ДАЛЬНЕВОСТОЧНАЯ", "ВЕСТГРАДСКАЯ", "АМУРСКАЯ", "ТИХООКЕАНСКАЯ", "СЕВЕРНАЯ", "ВОСТОЧНАЯ",
         "РЕГИОНАЛЬНАЯ", "ПЕРВАЯ", "ОБЪЕДИНЁННАЯ", "МЕЖРЕГИОНАЛЬНАЯ", "ГОРОДСКАЯ", "КРАЕВАЯ",
         "ПРИМОРСКАЯ", "ЦЕНТРАЛЬНАЯ", "НОВАЯ", "СИБИРСКАЯ"});
    return l;
}

// КОМПАНИЯ stands twice to weigh more: an even pick gives it two times in five.
const QStringList& companyNouns() {
    static const QStringList l = list({"КОМПАНИЯ", "КОМПАНИЯ", "ГРУППА", "КОРПОРАЦИЯ", "ФИРМА"});
    return l;
}

QString phrase(quint64 adjective, quint64 noun) {
    // Names that shops, cafés and salons of the region really carry; no random pairing, which
    // gives "ТИХОЕ ЯБЛОКО" or "ЛЕСНОЙ ЛЕС".
    static const QStringList phrases = list(
        {"ЗОЛОТОЙ КЛЮЧИК", "БЕЛЫЙ ПАРУС",     "СИНЯЯ ПТИЦА",    "ЗЕЛЁНЫЙ ДВОР",    "СТАРЫЙ ГОРОД",
         "ДОБРЫЙ ДОМ",     "ВЕСЁЛЫЙ РОДЖЕР",  "АЛЫЕ ПАРУСА",    "ЗОЛОТАЯ РЫБКА",   "КРАСНАЯ ШАПОЧКА",
         "СЕВЕРНОЕ СИЯНИЕ", "ВОСТОЧНЫЙ ЭКСПРЕСС", "ТИХАЯ ГАВАНЬ", "ЯНТАРНЫЙ БЕРЕГ",  "СЕРЕБРЯНОЕ КОПЫТЦЕ",
         "СОЛНЕЧНЫЙ ГОРОД", "ЗОЛОТАЯ ОСЕНЬ",  "БЕЛАЯ ЛАДЬЯ",    "МОРСКОЙ БРИЗ",    "ЛЕСНАЯ ПОЛЯНА",
         "КЕДРОВЫЙ БОР",   "СТАРАЯ МЕЛЬНИЦА", "ТРИ МЕДВЕДЯ",    "ДОМАШНИЙ УЮТ",   "НОВЫЙ ВЕК",
         "ДОМАШНИЙ ОЧАГ",  "ВКУСНЫЙ ДОМ",     "ЗОЛОТАЯ КОРОНА", "ЯСНОЕ СОЛНЫШКО",  "РУССКИЙ ДВОРИК",
         "ДАЛЬНИЙ ВОСТОК", "ЖЕМЧУЖНАЯ РАКУШКА", "СЧАСТЛИВЫЙ СЛУЧАЙ", "ЗОЛОТОЕ РУНО", "БЕЛЫЙ МЕДВЕДЬ",
         "ВЕСЕННИЙ САД",   "ЛЕТНИЙ САД",      "КРАСНЫЙ МАК",    "ГОЛУБАЯ ЛАГУНА",  "ЗЕЛЁНЫЙ ОСТРОВ",
         "ВОЛШЕБНЫЙ МИР",  "ЦАРСКАЯ ОХОТА",   "ТАЁЖНЫЙ УГОЛОК", "АМУРСКИЙ ТИГР",   "ЗОЛОТОЙ ПЕТУШОК",
         "СЕМЬ ЯКОРЕЙ",    "ДВА КАПИТАНА",    "ТРИ ПОРОСЁНКА",  "НАШ ДВОР",        "СВОЙ ДОМ",
         "ЧИСТЫЙ ИСТОЧНИК", "ВЕРНЫЙ ДРУГ",    "ДОБРАЯ ФЕЯ",     "ЗВЁЗДНЫЙ ЧАС",    "МОРСКАЯ ЗВЕЗДА"});
    // Both numbers are mixed into one index. With 5 and 1 it is 5 ^ 128 = 133, and 133 % 55 = 23,
    // ДОМАШНИЙ УЮТ. A phrase added to the list changes the divisor and so most of the choices.
    return phrases[qsizetype((adjective ^ (noun << 7)) % quint64(phrases.size()))];
}

// Gives the form ИВАНОВ И.П., with no space between the initials.
QString Person::initials() const {
    return QStringLiteral("%1 %2.%3.").arg(surname.toUpper(), firstName.left(1).toUpper(),
                                           patronymic.left(1).toUpper());
}

QString Person::full() const { return surname + u' ' + firstName + u' ' + patronymic; }

// The family form for brands: Калинин gives КАЛИНИНЫ. Surnames with other endings, such as Ким or
// Ковальский, and the feminine forms in -а return an empty string, which the caller has to expect.
QString Person::plural() const {
    for (const char* end : {"ов", "ев", "ёв", "ин", "ын"}) {
        if (surname.endsWith(QString::fromUtf8(end)))
            return (surname + u'ы').toUpper();
    }
    return {};
}

namespace {

// The comparison is case-sensitive and the endings are lower case, so names have to be declined
// before they are put into capitals.
bool endsWithAny(const QString& s, std::initializer_list<const char16_t*> ends) {
    for (const char16_t* e : ends)
        if (s.endsWith(QStringView(e)))
            return true;
    return false;
}

// Chooses by ending, so the surname must already be in the form for the given sex, as person()
// leaves it, and must not be empty. Иванова becomes Ивановой, Вишневская becomes Вишневской.
QString surnameGenitive(const QString& s, bool female) {
    if (female) {
        if (endsWithAny(s, {u"ова", u"ева", u"ёва", u"ина", u"ына"}))
            return s.chopped(1) + QStringLiteral("ой");
        if (s.endsWith(u"ая"))
            return s.chopped(2) + QStringLiteral("ой");
        return s; // Бондаренко, Ким, Шевчук, Черных
    }
    // Has to come before the test for a final й, which would otherwise turn Ковальский into
    // Ковальския.
    if (endsWithAny(s, {u"ский", u"цкий"}))
        return s.chopped(2) + QStringLiteral("ого");
    // Черных, Ткаченко and Ли do not decline.
    if (endsWithAny(s, {u"ых", u"их"}) || s.back() == u'о' || s.back() == u'и' || s.back() == u'у')
        return s;
    // Цой becomes Цоя. What is left ends in a consonant and takes а: Иванов gives Иванова, Ким
    // gives Кима.
    if (s.endsWith(u'й'))
        return s.chopped(1) + u'я';
    return s + u'а';
}

QString firstNameGenitive(const QString& s, bool female) {
    if (female) {
        // Ends in a soft sign, so neither of the vowel rules below would reach it.
        if (s == u"Любовь")
            return QStringLiteral("Любови");
        if (endsWithAny(s, {u"ия", u"ья"}) || s.endsWith(u'я'))
            return s.chopped(1) + u'и';
        // Russian spelling allows no ы after these consonants: Ольга gives Ольги, while Анна gives
        // Анны. The look at the letter before the last needs a name of at least two letters.
        if (s.endsWith(u'а'))
            return s.chopped(1) + (QStringLiteral("гкхжчшщ").contains(s.at(s.size() - 2)) ? u'и' : u'ы');
        return s;
    }
    // Павел and Лев lose their vowel in the genitive, which no rule by ending could tell.
    if (s == u"Павел")
        return QStringLiteral("Павла");
    if (s == u"Лев")
        return QStringLiteral("Льва");
    // Андрей gives Андрея and Игорь gives Игоря; names in a hard consonant simply take а.
    if (s.endsWith(u'й') || s.endsWith(u'ь'))
        return s.chopped(1) + u'я';
    return s + u'а';
}

// Needs no sex flag, since the ending shows it: Ивановна gives Ивановны, Иванович gives Ивановича.
QString patronymicGenitive(const QString& s) {
    return s.endsWith(u"на") ? s.chopped(1) + u'ы' : s + u'а';
}

} // namespace

QString Person::fullGenitive() const {
    return surnameGenitive(surname, female) + u' ' + firstNameGenitive(firstName, female) + u' ' +
           patronymicGenitive(patronymic);
}

// Only the surname is declined: the case changes endings, not first letters, so the initials stay
// as they are. Capitals come last because the ending rules look for lower case.
QString Person::initialsGenitive() const {
    return QStringLiteral("%1 %2.%3.").arg(surnameGenitive(surname, female).toUpper(),
                                           firstName.left(1).toUpper(), patronymic.left(1).toUpper());
}

// Each number picks one part on its own: `a` the surname, `b` the first name, `c` the patronymic.
// All zeros give Иванов Александр Александрович, or Иванова Анна Александровна with `female` set.
Person person(quint64 a, quint64 b, quint64 c, bool female) {
    static const QStringList surnames = list(
        {"Иванов",    "Петров",     "Сидоров",    "Кузнецов",  "Смирнов",    "Попов",     "Васильев",
         "Соколов",   "Михайлов",   "Новиков",    "Фёдоров",   "Морозов",    "Волков",    "Алексеев",
         "Лебедев",   "Семёнов",    "Егоров",     "Павлов",    "Козлов",     "Степанов",  "Николаев",
         "Орлов",     "Андреев",    "Макаров",    "Никитин",   "Захаров",    "Зайцев",    "Соловьёв",
         "Борисов",   "Яковлев",    "Григорьев",  "Романов",   "Воробьёв",   "Сергеев",   "Кириллов",
         "Медведев",  "Тарасов",    "Белов",      "Комаров",   "Киселёв",    "Ильин",     "Гусев",
         "Титов",     "Кудрявцев",  "Баранов",    "Куликов",   "Алексин",    "Субботин",  "Шилов",
         "Осипов",    "Ткаченко",   "Бондаренко", "Коваленко", "Ким",        "Пак",       "Цой",
         "Абрамов",   "Афанасьев",  "Белоусов",   "Бобров",    "Богданов",   "Быков",     "Виноградов",
         "Власов",    "Воронин",    "Гаврилов",   "Герасимов", "Голубев",    "Горбунов",  "Гордеев",
         "Греков",    "Гуляев",     "Давыдов",    "Данилов",   "Дементьев",  "Денисов",   "Дмитриев",
         "Ершов",     "Ефимов",     "Жуков",      "Зиновьев",  "Зуев",       "Исаев",     "Калинин",
         "Карпов",    "Ковалёв",    "Колесников", "Кондратьев", "Копылов",   "Коршунов",  "Крылов",
         "Крюков",    "Лазарев",    "Логинов",    "Лукин",     "Максимов",   "Марков",    "Мартынов",
         "Матвеев",   "Мельников",  "Миронов",    "Мухин",     "Назаров",    "Некрасов",  "Овчинников",
         "Панов",     "Пестов",     "Поляков",    "Пономарёв", "Прохоров",   "Родионов",  "Рожков",
         "Русаков",   "Рыбаков",    "Савельев",   "Сафонов",   "Селезнёв",   "Симонов",   "Сорокин",
         "Суворов",   "Тимофеев",   "Тихонов",    "Третьяков", "Трофимов",   "Устинов",   "Филиппов",
         "Фомин",     "Фролов",     "Харитонов",  "Цветков",   "Чернов",     "Шарапов",   "Шестаков",
         "Щербаков",  "Юдин",       "Яшин",       "Шевчук",    "Ковальчук",  "Мельник",   "Черных",
         "Седых",     "Литвиненко", "Кравченко",  "Вишневский", "Ковальский", "Арутюнян", "Ли",
         "Хан",       "Огнев",      "Рябов",      "Сазонов",   "Туманов",    "Уваров",    "Широков"});
    static const QStringList men = list(
        {"Александр", "Алексей",  "Андрей",   "Виктор",   "Владимир", "Дмитрий",   "Евгений",
         "Игорь",     "Михаил",   "Николай",  "Олег",     "Павел",    "Сергей",    "Юрий",
         "Геннадий",  "Анатолий", "Борис",    "Вадим",    "Валерий",  "Василий",   "Вячеслав",
         "Григорий",  "Денис",    "Иван",     "Кирилл",   "Константин", "Леонид",  "Максим",
         "Роман",     "Станислав", "Тимур",   "Фёдор",    "Эдуард",   "Яков",      "Руслан"});
    static const QStringList women = list(
        {"Анна",      "Елена",    "Ирина",    "Людмила",  "Марина",   "Наталья",   "Ольга",
         "Светлана",  "Татьяна",  "Галина",   "Валентина", "Оксана",  "Алла",      "Вера",
         "Виктория",  "Дарья",    "Евгения",  "Екатерина", "Жанна",   "Зоя",       "Инна",
         "Кристина",  "Лариса",   "Любовь",   "Маргарита", "Надежда", "Нина",      "Полина",
         "Раиса",     "Софья",    "Юлия",     "Яна"});
    // Stems to which ич or на is added directly. A father's name such as Илья, with Ильич and
    // Ильинична, does not fit this scheme and cannot simply be added.
    static const QStringList fathers = list(
        {"Александров", "Алексеев",  "Андреев",   "Викторов",  "Владимиров", "Дмитриев",
         "Евгеньев",    "Игорев",    "Михайлов",  "Николаев",  "Олегов",     "Павлов",
         "Сергеев",     "Юрьев",     "Геннадьев", "Анатольев", "Борисов",    "Вадимов",
         "Валерьев",    "Васильев",  "Вячеславов", "Григорьев", "Иванов",    "Константинов",
         "Леонидов",    "Максимов",  "Романов",   "Станиславов", "Фёдоров",  "Эдуардов",
         "Яковлев",     "Петров",    "Степанов",  "Аркадьев",  "Семёнов",    "Тимофеев"});
    Person p;
    p.female = female;
    p.surname = surnames[qsizetype(a % quint64(surnames.size()))];
    // The list holds masculine forms. Вишневский turns into Вишневская and Иванов into Иванова,
    // while Ким, Шевчук, Черных and Ткаченко match neither test and serve both sexes.
    if (female) {
        if (p.surname.endsWith(u"ий"))
            p.surname = p.surname.chopped(2) + QStringLiteral("ая");
        else if (const QStringView end = QStringView(p.surname).right(2);
                 end == u"ов" || end == u"ев" || end == u"ёв" || end == u"ин" || end == u"ын")
            p.surname += u'а';
    }
    p.firstName = female ? women[qsizetype(b % quint64(women.size()))]
                         : men[qsizetype(b % quint64(men.size()))];
    p.patronymic = fathers[qsizetype(c % quint64(fathers.size()))] +
                   (female ? QStringLiteral("на") : QStringLiteral("ич"));
    return p;
}

const QStringList& towns() {
    static const QStringList l =
        list({"Вестград", "Заречный", "Кедровый", "Светлогорск", "Соколовка", "Берёзовка"});
    return l;
}

// Six codes, as many as towns() has names; keep the two equal in length and order if one index
// reads both. The first code has four digits and the others five, so no fixed length can be
// assumed.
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

// Makes a Latin name of small letters, digits and single hyphens, fit for a mail or site address.
// Other characters are dropped, so a text made only of punctuation gives an empty string.
QString transliterate(const QString& text) {
    // Indexed by distance from а, in Unicode order, in which the 32 letters а to я are contiguous.
    // The entries for ъ and ь only hold their places, as the first branch of the loop catches both
    // letters.
    static const char* const table[] = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    const QString lower = text.toLower();
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char16_t c = lower[i].unicode();
        // A space stands in for the letter after the last one, so the tests below need no check
        // for the end.
        const char16_t next = i + 1 < lower.size() ? lower[i + 1].unicode() : u' ';
        if (c == u'ь' || c == u'ъ') {
            // "ПРИАМУРЬЕ" -> "priamurye", "ВОРОБЬЁВ" -> "vorobyev"; "ья" is "ya" already
            if (next == u'е' || next == u'ё' || next == u'и')
                out += u'y';
        } else if (c == u'ы' && next == u'й') {
            out += u'y'; // "НОВЫЙ" -> "novy", not "novyy"
            // The й has been dealt with together with the ы, so the loop steps over it.
            ++i;
        } else if (c == u'к' && next == u'с' && (i + 2 >= lower.size() || QStringView(u"аеёиоуыэюя -").contains(lower[i + 2])) &&
                   !QStringView(lower).left(i + 1).endsWith(u"восток")) {
            // "ЛЮКС" -> "lux", "АКСИОМА" -> "axioma", as firms spell them; not "ВОСТОК-САНТЕХ"
            out += u'x';
            ++i;
        } else if (c >= u'а' && c <= u'я') {
            out += QLatin1String(table[c - u'а']);
        } else if (c == u'ё') {
            // ё lies outside the range а to я in Unicode and would miss the table.
            out += u'e';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // Latin letters and digits already in the name pass through, in lower case by now.
            out += QChar(c);
        } else if ((c == u' ' || c == u'-') && !out.isEmpty() && !out.endsWith(u'-')) {
            // Reached only when the result neither is empty nor ends in a hyphen, so runs shrink
            // to one: "ДОМ & САД" gives "dom-sad".
            out += u'-';
        }
    }
    // A separator at the end of the text has left a hyphen that nothing followed.
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

// Works in passes over a lower-case copy: the first restores single capitals, the second whole
// abbreviations. СИНЯЯ ПТИЦА gives "Синяя птица", and ДАЛЬНИЙ ВОСТОК keeps both capitals.
QString sentenceCase(const QString& text) {
    // Proper names that keep their capital inside a sentence.
    static const QStringList proper = list({"Вестград", "Амур", "Дальний", "Восток", "Хинган", "Уссури",
                                            "Байкал", "Приамурье", "Приморье", "Сахалин", "Камчатка",
                                            "Охотск", "Зея", "Бурея", "Ангара", "Енисей", "Россия"});
    QString out = text.toLower();
    // Compares only as many letters as the proper name has, so longer words that begin with it
    // match too, such as "амурский". Case is ignored because the text is already in lower case.
    const auto properAt = [&out](qsizetype i) {
        return std::any_of(proper.begin(), proper.end(), [&](const QString& p) {
            return out.mid(i, p.size()).compare(p, Qt::CaseInsensitive) == 0;
        });
    };
    bool start = true;   // the first letter of the text or of a hyphenated part
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        QChar& ch = out[i];
        if (ch.isLetter()) {
            // a surname: "Братья Калинины"
            const bool surname = wordStart && i >= 7 &&
                                 out.mid(i - 7, 7).compare(QStringLiteral("братья "), Qt::CaseInsensitive) == 0;
            // The position test of 7 above is the length of "братья " with its space, so the look
            // back cannot leave the text.
            if (start || surname || (wordStart && properAt(i)))
                ch = ch.toUpper();
            start = wordStart = false;
        } else {
            // A letter straight after a digit does not begin a word, so a proper name is not
            // looked for there.
            wordStart = !ch.isDigit();
            // Once set, `start` holds until a letter uses it up, so an opening quote or a number
            // in front does not cost the first word its capital.
            start = start || ch == u'-' || ch == u'«';
        }
    }
    // Abbreviations keep their capitals: "Профи-ДВ", "Вестград-ТВ".
    static const QString vowels = QStringLiteral("аеёиоуыэюя");
    // Runs after the first pass because it overrides it: "Профи-Дв" becomes "Профи-ДВ".
    for (qsizetype i = 0; i < out.size();) {
        qsizetype end = i;
        while (end < out.size() && out[end].isLetter())
            ++end;
        const qsizetype n = end - i;
        bool voiced = false;
        for (qsizetype k = i; k < end; ++k)
            voiced = voiced || vowels.contains(out[k].toLower());
        // Two or three letters without a vowel count as an abbreviation. Single letters are left
        // out, so the prepositions в, к and с stay small.
        if (n >= 2 && n <= 3 && !voiced)
            for (qsizetype k = i; k < end; ++k)
                out[k] = out[k].toUpper();
        // An empty run means a character that is not a letter; without the extra step the loop
        // would stay on it for ever.
        i = end == i ? i + 1 : end;
    }
    return out;
}

// Capitalises the first letter of each word, with no exceptions for short words or abbreviations,
// unlike sentenceCase.
QString titleCase(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter())
            ch = ch.toUpper();
        // Digits count as part of a word, so the letter in a house number such as "2а" stays
        // small.
        start = !ch.isLetterOrNumber();
    }
    return out;
}

} // namespace vg::makedata::names
