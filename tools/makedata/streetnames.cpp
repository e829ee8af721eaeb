/*
 * Invents Russian street names that agree in grammar with the kind of street and do not collide in
 * the directory's lookup. make() draws a name from the tables, builds the directory and map
 * spellings from it, and repeats until accept() takes the result. accept() checks the directory
 * spelling through the street normalisation of data/streetname.h and remembers the key of what it
 * takes. The generator, the keys and the serial number live on between calls, so the names handed
 * out depend on the seed and on the order of the calls.
 */
#include "streetnames.h"

#include "data/streetname.h"

namespace vg::makedata {
namespace {

// Names in the genitive stay the same whatever the kind of street.
const char* const kGenitive[] = {
    "Ленина",     "Карла Маркса", "Пушкина",     "Гоголя",      "Горького",    "Лермонтова",
    "Чехова",     "Толстого",     "Гагарина",    "Кирова",      "Калинина",    "Фрунзе",
    "Шевченко",   "Некрасова",    "Суворова",    "Кутузова",    "Ломоносова",  "Серышева",
    "Тургенева",  "Куйбышева",    "Чкалова",     "Островского", "Маяковского", "Есенина",
    "Крылова",    "Герцена",      "Белинского",  "Радищева",    "Павлова",     "Мичурина",
    "Запарина",   "Шеронова",     "Истомина",    "Муравьёва",   "Жуковского",  "Мира",
    "Победы",     "Дружбы",       "Свободы",     "Строителей",  "Энтузиастов", "Космонавтов",
    "Металлистов", "Юности",      "Октября",     "Партизан",    "Пионеров",    "Декабристов",
    "Слободы",    "Тимирязева",   "Попова",      "Королёва",    "Ватутина",    "Дзержинского",
    "Котовского", "Щорса",        "Чапаева",     "Будённого",   "Ворошилова",  "Менделеева",
    "Циолковского", "Титова",     "Комарова",    "Гастелло",    "Матросова",   "Зои Космодемьянской",
    "Панфилова",  "Невского",     "Достоевского", "Глинки",     "Чайковского", "Репина",
    "Шишкина",    "Айвазовского", "Крупской",    "Луначарского", "Урицкого",   "Володарского",
    "Свердлова",  "Орджоникидзе", "Блюхера",     "Лазо",        "Постышева",   "Арсеньева",
    "Муравьёва-Амурского", "Хабарова", "Дежнёва", "Беринга",    "Невельского", "Пржевальского",
    "Шмидта",     "Папанина",     "Водопьянова", "Полины Осипенко", "Гризодубовой", "Расковой",
    "Коммунаров", "Рабочих",      "Железнодорожников", "Авиаторов", "Геологов", "Нефтяников",
    "Связистов",  "Машиностроителей", "Студентов", "Ветеранов",  "Героев",      "Пограничников",
    "Пирогова",   "Рылеева",      "Добролюбова", "Чернышевского", "Писарева",   "Лескова",
    "Тютчева",    "Бунина",       "Куприна",     "Короленко",   "Шолохова",    "Фадеева",
    "Гайдара",    "Макаренко",    "Ушинского",   "Сеченова",    "Мечникова",   "Боткина",
    "Курчатова",  "Вавилова",     "Лебедева",    "Жукова",      "Рокоссовского", "Конева",
    "Карбышева",  "Талалихина",   "Покрышкина",  "Маресьева",   "Войкова",     "Бабушкина",
    "Халтурина",  "Тельмана",     "Димитрова",   "Степана Разина", "Пугачёва", "Ермака",
    "Ивана Франко", "Гончарова",  "Грибоедова",  "Карамзина",   "Державина",   "Кольцова",
    "Станиславского", "Шаляпина", "Мусоргского", "Рахманинова", "Левитана",    "Сурикова",
    "Васнецова",  "Крамского",    "Труда",       "Коммуны",     "Революции",   "Чайкиной"};

// Adjective stems; the endings follow the stem (hard, after к/г/х, or soft).
const char* const kAdjectives[] = {
    "Садов",    "Лесн",     "Школьн",   "Полев",     "Речн",      "Набережн",  "Центральн",
    "Советск",  "Комсомольск", "Пионерск", "Молодёжн", "Трудов",  "Цветочн",   "Светл",
    "Зелён",    "Солнечн",  "Строительн", "Транспортн", "Восточн", "Западн",   "Северн",
    "Южн",      "Амурск",   "Уссурийск", "Краснофлотск", "Вокзальн", "Почтов", "Кооперативн",
    "Лугов",    "Заводск",  "Океанск",  "Портов",    "Тенист",    "Берёзов",   "Кедров",
    "Соснов",   "Рябинов",  "Ясн",      "Озёрн",     "Парков",    "Хабаровск", "Волочаевск",
    "Приморск", "Ремесленн", "Гаражн",  "Стадионн",  "Дальн",     "Верхн",     "Нижн",
    "Летн",     "Осенн",    "Зимн",     "Шоссейн",   "Станционн", "Мостов",    "Тихоокеанск",
    "Кленов",   "Липов",    "Тополин",  "Вишнёв",    "Сиренев",   "Черёмухов", "Ольхов",
    "Дубов",    "Елов",     "Каштанов", "Ореховск",  "Майск",     "Ноябрьск",  "Первомайск",
    "Октябрьск", "Пролетарск", "Красноармейск", "Пограничн", "Флотск", "Матросск", "Рыбацк",
    "Таёжн",    "Сопочн",   "Горн",      "Нагорн",    "Подгорн",   "Овражн",
    "Ключев",   "Родников", "Песчан",   "Каменн",    "Кирпичн",   "Фабричн",   "Мельничн",
    "Угольн",   "Лесозаводск", "Судостроительн", "Литейн", "Депутатск", "Краснодарск", "Иркутск",
    "Читинск",  "Московск", "Ленинградск", "Киевск",  "Одесск",    "Минск",     "Томск",
    "Гвардейск", "Трактов", "Сибирск",   "Уральск",   "Байкальск", "Камчатск",  "Сахалинск",
    "Курильск", "Охотск",   "Якутск",    "Магаданск", "Алтайск",   "Енисейск",  "Ангарск",
    "Зейск",    "Бурейск",  "Волжск",    "Ростовск",  "Казанск",   "Воронежск", "Тульск",
    "Рязанск",  "Смоленск", "Псковск",   "Новгородск", "Ярославск", "Костромск", "Вологодск",
    "Архангельск", "Мурманск", "Омск",   "Новосибирск", "Красноярск", "Курганск", "Пермск",
    "Самарск",  "Саратовск", "Астраханск", "Оренбургск", "Брянск",  "Орловск",   "Курск",
    "Тамбовск", "Пензенск", "Калужск",   "Тверск",    "Ивановск",  "Ягодн",     "Малинов",
    "Смородинов", "Яблонев", "Грушев",   "Сливов",    "Абрикосов", "Виноградн", "Ромашков",
    "Васильков", "Тюльпанн", "Розов",    "Ландышев",  "Пихтов",    "Болотн",    "Прудов",
    "Заозёрн",  "Загородн", "Пригородн", "Торгов",    "Базарн",    "Рыночн",    "Ярмарочн",
    "Кузнечн",  "Гончарн",  "Столярн",   "Слесарн",   "Токарн",    "Ткацк",     "Плотницк",
    "Хлебн",    "Молочн"};

// Tried first for highways. All of these take the plain neuter ending, as in "Северное шоссе";
// nine stems give only nine names, after which make() turns to kAdjectives.
const char* const kHighwayStems[] = {"Волочаевск", "Хабаровск", "Приморск", "Аэропортовск",
                                     "Северн", "Восточн", "Матвеевск", "Кедровск", "Заречн"};

// The grammatical gender of the noun for the street's kind, which an adjective name has to agree
// with.
enum class Gender { Feminine, Masculine, Neuter };

// Adds the nominative ending to a stem, which must not be empty because its last letter is read.
// "Садов" gives "Садовая", "Садовый" and "Садовое"; "Дальн" is soft and gives "Дальняя", "Дальний"
// and "Дальнее".
QString adjective(const QString& stem, Gender g) {
    static const QString soft[] = {QStringLiteral("Дальн"), QStringLiteral("Верхн"),
                                   QStringLiteral("Нижн"),  QStringLiteral("Летн"),
                                   QStringLiteral("Осенн"), QStringLiteral("Зимн")};
    // Stems whose ending takes the stress: Лесной, not Лесный.
    static const QString stressed[] = {QStringLiteral("Лесн"),  QStringLiteral("Полев"),
                                       QStringLiteral("Речн"),  QStringLiteral("Лугов"),
                                       QStringLiteral("Трудов"), QStringLiteral("Мостов")};
    // Both lists are matched against the whole stem, so a new soft or stressed stem in the tables
    // must also be added here, or it gets the ordinary hard endings.
    const bool isSoft = std::find(std::begin(soft), std::end(soft), stem) != std::end(soft);
    const bool isStressed =
        std::find(std::begin(stressed), std::end(stressed), stem) != std::end(stressed);
    const QChar last = stem.back();
    // Russian spelling allows no ы after these letters, hence "Советский" and not "Советскый". It
    // matters for the masculine alone: the feminine and neuter keep "ая" and "ое", as in
    // "Советская".
    const bool velar = last == u'к' || last == u'г' || last == u'х';
    switch (g) {
    case Gender::Feminine:
        return stem + (isSoft ? QStringLiteral("яя") : QStringLiteral("ая"));
    case Gender::Masculine:
        // Stress shows in the masculine only: "Лесной", but "Лесная" and "Лесное" like any hard
        // stem.
        if (isStressed)
            return stem + QStringLiteral("ой");
        return stem + (isSoft || velar ? QStringLiteral("ий") : QStringLiteral("ый"));
    case Gender::Neuter:
        return stem + (isSoft ? QStringLiteral("ее") : QStringLiteral("ое"));
    }
    // Reached only by a value outside the enum; the switch covers the three genders.
    return stem;
}

// Follows the full nouns: улица and площадь are feminine, шоссе is neuter, and переулок, проспект
// and бульвар are masculine.
Gender genderOf(StreetKind k) {
    switch (k) {
    case StreetKind::Street:
    case StreetKind::Square:
        return Gender::Feminine;
    case StreetKind::Highway:
        return Gender::Neuter;
    default:
        return Gender::Masculine;
    }
}

QString typeOf(StreetKind k) {
    switch (k) {
    case StreetKind::Street:
        return QStringLiteral("ул.");
    case StreetKind::Lane:
        return QStringLiteral("пер.");
    case StreetKind::Avenue:
        return QStringLiteral("пр.");
    case StreetKind::Boulevard:
        return QStringLiteral("б-р");
    case StreetKind::Highway:
        return QStringLiteral("шоссе");
    case StreetKind::Square:
        return QStringLiteral("пл.");
    }
    return {};
}

// The type the card's normalisation gives a firm address of this kind.
QString firmType(StreetKind k) {
    // Only these three differ from typeOf(): an avenue is "пр." in the directory but "проспект"
    // once normalised. The spellings must match what normaliseStreet() returns, or accept() would
    // refuse each name of that kind and make() would never finish.
    switch (k) {
    case StreetKind::Avenue:
        return QStringLiteral("проспект");
    case StreetKind::Boulevard:
        return QStringLiteral("бульвар");
    case StreetKind::Square:
        return QStringLiteral("пл");
    default:
        return typeOf(k);
    }
}

} // namespace

// Tells whether a name can be handed out and, if so, reserves it. A refused name leaves no trace
// in keys_, while an accepted one is taken for good, so this must be called once for each
// candidate.
bool StreetNamer::accept(const StreetName& n) {
    using namespace vg::data;
    const StreetParts firm =
        normaliseStreet(stripStreetAbbreviation(n.directory), StreetUse::FirmAddress);
    // A name so long that the cut loses its type would be found under another kind.
    if (firm.type != firmType(n.kind) || firm.name.size() >= 20)
        return false;
    // The key comes from the normalised parts and not from the spelling in n.directory, so
    // uniqueness is judged as the lookup sees it.
    const QString key = mapStreetKey(firm);
    if (keys_.contains(key))
        return false;
    keys_.insert(key);
    return true;
}

// Tries candidates until one is accepted; there is no upper limit on the attempts. The kind and
// type are set once, while the name, directory and label are rewritten on each attempt. The random
// draws happen in a fixed order, so adding or removing one changes the names that follow for the
// same seed.
StreetName StreetNamer::make(StreetKind kind, const char* stem) {
    StreetName n;
    n.kind = kind;
    n.type = typeOf(kind);
    for (int attempt = 0;; ++attempt) {
        bool genitive = false;
        // The caller's stem gets one try. Asked for a square with "Вокзальн", this gives
        // "Вокзальная пл."; if that key is already taken, the next attempts draw at random.
        if (stem && attempt == 0) {
            n.name = adjective(QString::fromUtf8(stem), genderOf(kind));
        } else if (kind == StreetKind::Highway) {
            n.name = adjective(QString::fromUtf8(rng_.pick(kHighwayStems)), Gender::Neuter);
            // After attempt 12 the general adjectives replace the highway stem just drawn.
            // Genitive names are not used for highways.
            if (attempt > 12)
                n.name = adjective(QString::fromUtf8(rng_.pick(kAdjectives)), Gender::Neuter);
        } else if (kind != StreetKind::Lane && rng_.chance(0.45)) {
            // Streets, avenues, boulevards and squares come here in 45% of their random attempts.
            // Lanes never do, so their names are always adjectives.
            n.name = QString::fromUtf8(rng_.pick(kGenitive));
            genitive = true;
        } else {
            n.name = adjective(QString::fromUtf8(rng_.pick(kAdjectives)), genderOf(kind));
        }
        // Replaces whatever the branches above chose, from attempt 41 on.
        if (attempt > 40) {
            // Every plain name taken: the city numbers its streets, as cities do ("2-я
            // Садовая"), never a street named after a person.
            n.name = adjective(QString::fromUtf8(rng_.pick(kAdjectives)), genderOf(kind));
            const Gender g = genderOf(kind);
            // The ordinal ending agrees with the kind, as the adjective does: "2-я", "2-е", "2-й".
            // serial_ starts at 1 and is not reset between calls, so the first numbered name gets
            // 1 % 10 + 1 = 2. The modulus grows by one every 40 attempts, to 11 at attempt 80,
            // which brings in new numbers when the old ones are used up.
            const QString ending = g == Gender::Feminine ? QStringLiteral("-я ")
                                   : g == Gender::Neuter ? QStringLiteral("-е ")
                                                         : QStringLiteral("-й ");
            // Numbers up to 9 first; a city that runs out of those goes on counting.
            n.name = QString::number(serial_++ % (9 + attempt / 40) + 1) + ending + n.name;
            // The name replaced above may have been a genitive one. Left true, the flag would put
            // the type first in the label: "пр. 2-й Садовый" instead of "2-й Садовый пр.".
            genitive = false;
        }
        switch (kind) {
        case StreetKind::Street:
            // Without variants_ the chance is not drawn at all, so the same seed gives a different
            // run of names with and without variants. The variant changes the directory spelling
            // alone; the label keeps one form.
            n.directory = variants_ && rng_.chance(0.2) ? QStringLiteral("ул. ") + n.name
                                           : n.name + QStringLiteral(" ул.");
            n.label = QStringLiteral("ул. ") + n.name;
            break;
        case StreetKind::Highway:
            n.directory = n.name + (variants_ && rng_.chance(0.3) ? QStringLiteral(" шос.")
                                                     : QStringLiteral(" шоссе"));
            n.label = n.name + QStringLiteral(" шоссе");
            break;
        default:
            n.directory = n.name + u' ' + n.type;
            // On the map a genitive name follows its type, "пр. Ленина", while an adjective
            // precedes it, "Садовый пер.". The directory puts the type last in both cases: "Ленина
            // пр.".
            n.label = genitive ? n.type + u' ' + n.name : n.name + u' ' + n.type;
            break;
        }
        if (accept(n))
            return n;
    }
}

} // namespace vg::makedata
