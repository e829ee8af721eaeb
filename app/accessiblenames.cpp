/*
 * Gives the widgets of a window Russian accessible names and descriptions when the window is
 * shown. AccessibleNames filters the application's events and passes the window to nameControls(),
 * which walks its widgets, lets isControl() drop the inner parts and fills in what is missing. A
 * name comes from the first source that has one: the table of object names, the hint, the widget's
 * own words, its buddy label, its tab, a named ancestor, and last the kind of widget. Russian
 * texts already present are kept, so showing a window again does not rename its controls.
 */
#include "app/accessiblenames.h"

#include "app/tabaccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace vg::app {

namespace {

// Both texts are UTF-8 literals, which last as long as the program; nameControls() turns them into
// QString with fromUtf8().
struct Words {
    const char* name;
    const char* description;
};

// The program's controls whose hint or caption does not say what they are, or changes.
const QHash<QString, Words>& namedControls() {
    // The key is the widget's objectName(), so a widget renamed elsewhere loses its entry here,
    // and one of a class that isControl() does not list may then stop counting as a control. Built
    // once, at the first call; nameControls() compares iterators from separate calls, which works
    // because they all refer to this one object.
    static const QHash<QString, Words> table{
        {QStringLiteral("Main_Page_Control"), {"Разделы справочника", "Предприятия по алфавиту, по видам деятельности, справочные службы, государственные органы, избранное"}},
        {QStringLiteral("Additional_Panel"), {"Карточка предприятия", "Информация, схема города и дополнительная страница выбранного предприятия"}},
        {QStringLiteral("Grid_Ort"), {"Список предприятий по алфавиту", "Выбранная строка показывает карточку предприятия; Alt+стрелка влево и вправо — назад и вперёд по карточкам"}},
        {QStringLiteral("Find_edit"), {"Поиск по наименованию", "Фрагмент названия или примечания предприятия; подсказки — стрелками вверх и вниз, Enter начинает поиск или открывает выбранную подсказку"}},
        {QStringLiteral("Image_Clear_Field"), {"Очистить поисковое поле", "Стирает введённый фрагмент"}},
        {QStringLiteral("INFO_TreeView"), {"Адреса, телефоны, e-mail и сайты", "Карточка предприятия; двойной щелчок по адресу показывает предприятие на схеме города"}},
        {QStringLiteral("ACTIVITY_TreeView"), {"Виды деятельности", "Виды деятельности выбранного адреса предприятия"}},
        {QStringLiteral("Web_Browser"), {"Дополнительная информация", "Дополнительная страница предприятия"}},
        {QStringLiteral("Grid_Activity"), {"Виды деятельности", "Выбранный вид деятельности показывает свои предприятия"}},
        {QStringLiteral("Grid_Firms_Activity"), {"Предприятия вида деятельности", "Выбранная строка показывает карточку предприятия; Alt+стрелка влево и вправо — назад и вперёд по карточкам"}},
        {QStringLiteral("INFO_TreeView_Activity_Firms"), {"Карточка предприятия", "Адреса, телефоны, e-mail и сайты предприятия вида деятельности"}},
        {QStringLiteral("Grid_Favore"), {"Предприятия закладки", "Предприятия выбранной закладки избранного"}},
        {QStringLiteral("Favore_Combo"), {"Закладка избранного", "Выбор закладки, предприятия которой показаны в списке"}},
        {QStringLiteral("INFO_TreeView_Favore"), {"Карточка предприятия", "Адреса, телефоны, e-mail и сайты предприятия закладки"}},
        {QStringLiteral("ACTIVITY_TreeView_Favore"), {"Виды деятельности", "Виды деятельности предприятия закладки"}},
        {QStringLiteral("GIS"), {"Схема города", "Карта города: перетаскивание сдвигает, колесо меняет масштаб, щелчок по дому показывает его адрес и предприятия"}},
        {QStringLiteral("Streets_Combo"), {"Улица", "Улица для поиска на схеме города"}},
        {QStringLiteral("Banner_Ort_Show"), {"Рекламный баннер", "Щелчок открывает информацию о предприятии баннера"}},
        {QStringLiteral("Main_Banner"), {"Главный баннер", "Рекламный баннер над разделами"}},
        {QStringLiteral("Progress_For_Grid"), {"Ход поиска", "Сколько поиска выполнено, в процентах"}},
        {QStringLiteral("HTML_SPR"), {"Страница справочных служб", "Страница справочных служб города"}},
        {QStringLiteral("ScrollLeftButton"), {"Прокрутить вкладки влево", "Показывает вкладки, не поместившиеся слева"}},
        {QStringLiteral("ScrollRightButton"), {"Прокрутить вкладки вправо", "Показывает вкладки, не поместившиеся справа"}},
        {QStringLiteral("HTML_GOS"), {"Страница государственных органов", "Страница государственных органов"}},
    };
    return table;
}

// What a kind of control is, when nothing better is known.
QString kindOf(const QWidget* w) {
    // Tested before the item views: QHeaderView is itself a QAbstractItemView and would be called
    // a plain list further down.
    if (qobject_cast<const QHeaderView*>(w))
        return QStringLiteral("Заголовок списка");
    if (qobject_cast<const QTabBar*>(w))
        return QStringLiteral("Вкладки");
    if (qobject_cast<const QTabWidget*>(w))
        return QStringLiteral("Страницы");
    if (qobject_cast<const QAbstractItemView*>(w))
        return QStringLiteral("Список");
    if (qobject_cast<const QComboBox*>(w))
        return QStringLiteral("Список выбора");
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return QStringLiteral("Поле ввода");
    if (qobject_cast<const QTextEdit*>(w))
        return QStringLiteral("Текст");
    if (qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("Кнопка");
    if (qobject_cast<const QProgressBar*>(w))
        return QStringLiteral("Индикатор хода");
    if (qobject_cast<const QLabel*>(w))
        return QStringLiteral("Надпись");
    if (qobject_cast<const QGroupBox*>(w))
        return QStringLiteral("Группа");
    if (qobject_cast<const QAbstractSlider*>(w))
        return QStringLiteral("Ползунок");
    return QStringLiteral("Элемент окна");
}

// Tells a caption with words from a mere sign: "✕" or "..." has no letter, and an empty string
// gives false too.
bool hasLetter(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

// One Cyrillic character is enough, so "E-mail предприятия" counts as Russian and "Close" does
// not.
bool hasCyrillic(const QString& s) {
    for (const QChar c : s)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// A caption as a screen reader should say it: no "&" marks, no line breaks.
QString spoken(QString s) {
    // simplified() comes last to close the gaps the first two steps leave: "&Найти", a line break
    // and "дом" become "Найти дом".
    s.remove(u'&');
    s.replace(u'\n', u' ');
    return s.simplified();
}

// The control's own words: its caption, its title, the label that names it.
QString ownWords(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return spoken(b->text());
    // Text that looks like markup gives no words, as its tags would be read out; a label set to
    // plain text is taken as it stands.
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->textFormat() == Qt::PlainText || !Qt::mightBeRichText(l->text()) ? spoken(l->text()) : QString();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return spoken(g->title());
    // The placeholder is used and not the typed text, which would make the name depend on what the
    // user has entered.
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return spoken(e->placeholderText());
    if (const auto* t = qobject_cast<const QTabWidget*>(w); t && t->count() > 0)
        return QString();
    if (w->isWindow())
        return spoken(w->windowTitle());
    return {};
}

// The caption of the label whose buddy the control is.
QString buddyWords(const QWidget* w) {
    // Looks among the labels with the same parent and no deeper; the first one whose buddy is the
    // control gives the words.
    if (!w->parentWidget())
        return {};
    for (const QLabel* l : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == w)
            return spoken(l->text());
    return {};
}

// A page of a tab widget is named by its tab.
QString tabWords(const QWidget* w) {
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. indexOf() gives -1 for a widget that is not one of the pages, and the result is
    // then empty.
    const QWidget* stack = w->parentWidget();
    const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return {};
    const int i = tabs->indexOf(const_cast<QWidget*>(w));
    return i >= 0 ? spoken(tabs->tabText(i)) : QString();
}

} // namespace

bool isControl(const QWidget* w) {
    // The refusals come first because the tests below would let some of these in: a scroll bar is
    // a QAbstractSlider, and the bar inside a QTabWidget is a QTabBar with the object name
    // "qt_tabwidget_tabbar".
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QScrollBar*>(w)
        || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QMenu*>(w))
        return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QProgressBar*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QGroupBox*>(w))
        return true;
    // A picture alone is decoration, unless its hint says what a click on it does.
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().trimmed().isEmpty() || (!l->pixmap().isNull() && !l->toolTip().isEmpty());
    // Widgets of the program's own that take the focus or the mouse: the map, the banners.
    return !tabWords(w).isEmpty() || namedControls().contains(w->objectName());
}


// Can be called again for the same window: it then picks up controls added since and leaves the
// Russian texts set earlier.
void nameControls(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // root goes first, so its name is set before a child without words of its own looks for a
    // named ancestor.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!isControl(w) && !w->isWindow())
            continue;
        // The table names the main window's controls; a dialog's control of the same object
        // name is named by its own words.
        const bool inMainWindow = qobject_cast<const QMainWindow*>(w->window()) != nullptr;
        // constEnd() means "not in the table" in the tests below, both for a dialog's widget and
        // for an unknown object name.
        const auto known = inMainWindow ? namedControls().constFind(w->objectName()) : namedControls().constEnd();
        // Names the kit gave in English are replaced.
        QString name = hasCyrillic(w->accessibleName()) ? w->accessibleName() : QString();
        // Name and description are judged apart, so a control may keep its own name and still gain
        // a description.
        QString description = hasCyrillic(w->accessibleDescription()) ? w->accessibleDescription() : QString();
        // A label or a button with a caption is read by its caption, which may change; a name
        // set here would hide the change.
        const bool readsCaption = (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                                  && hasLetter(ownWords(w)) && known == namedControls().constEnd();
        // Here the name only serves the description check below and is not written to the widget.
        // Latin letters are enough for this case, so a button "OK" is left to its caption.
        if (readsCaption && name.isEmpty())
            name = ownWords(w);
        else if (name.isEmpty()) {
            if (known != namedControls().constEnd())
                name = QString::fromUtf8(known->name);
            // The order is the rank: the first text with Cyrillic is kept and the later ones are
            // passed over. A button "▶" with the hint "Следующая страница" is named by the hint.
            for (const QString& words : {spoken(w->toolTip()), ownWords(w), buddyWords(w), tabWords(w)})
                if (name.isEmpty() && hasCyrillic(words))
                    name = words;
            if (name.isEmpty()) {
                // A part of a named control takes that control's name before its own kind.
                for (const QWidget* p = w->parentWidget(); p && p != root->parentWidget(); p = p->parentWidget())
                    if (!p->accessibleName().isEmpty() && hasCyrillic(p->accessibleName())) {
                        // The nearest named ancestor is used, up to and including root. A header
                        // in a list named "Виды деятельности" becomes "Виды деятельности:
                        // заголовок списка". For root itself the loop does not run, and it falls
                        // to its kind.
                        name = p->accessibleName() + QStringLiteral(": ") + kindOf(w).toLower();
                        break;
                    }
            }
            if (name.isEmpty())
                name = kindOf(w);
            w->setAccessibleName(name);
        }
        // A description says what the name does not; one that only repeats it is left out.
        if (description.isEmpty()) {
            // A table entry goes before the hint. A hint contained in the name adds nothing: the
            // name "Найти" with the hint "Найти" gets no description, while the hint "Найти
            // предприятие" becomes one.
            if (known != namedControls().constEnd())
                description = QString::fromUtf8(known->description);
            else if (const QString tip = spoken(w->toolTip()); hasCyrillic(tip) && !name.contains(tip))
                description = tip;
            if (!description.isEmpty())
                w->setAccessibleDescription(description);
        }
    }
}

AccessibleNames::AccessibleNames(QObject* parent) : QObject(parent) {
    // Before any tab bar is first asked for: the cache keeps the first interface made.
    static const bool tabBars = [] {
        // The static variable runs this once however many AccessibleNames are made, so the factory
        // is not installed twice.
        QAccessible::installFactory(tabBarAccessible);
        return true;
    }();
    Q_UNUSED(tabBars);
    // Needs the QApplication to exist already. A filter on it sees the events of the application's
    // widgets, so a new window needs no registration.
    qApp->installEventFilter(this);
}

// The filter runs before the window handles its own show event, so the names are there when that
// handling starts. Menus are windows too and are left out. Returning false lets the event go on to
// its receiver.
bool AccessibleNames::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !qobject_cast<QMenu*>(w))
            nameControls(w);
    }
    return false;
}

} // namespace vg::app
