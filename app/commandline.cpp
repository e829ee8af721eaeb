/*
 * Decides from the arguments whether the program starts or only answers and ends. Help and version
 * are answered when they are the sole argument; other input gives an error text and exit code 2.
 * Nothing is printed here: the caller gets the texts and the code in one structure.
 */
#include "commandline.h"

#include "programlog.h"

#include <QDir>

namespace vg::app {

QString versionText() { return QStringLiteral("Вестград 2008, версия %1\n").arg(QStringLiteral(VG_VERSION)); }

CommandLineAnswer answerCommandLine(const QStringList& arguments) {
    CommandLineAnswer a;
    if (arguments.isEmpty())
        return a;
    // From here on the program will end; exitCode stays 0 for help and version.
    a.run = false;
    const QString& first = arguments.first();
    if (arguments.size() == 1 && (first == u"--help" || first == u"-h" || first == u"-?")) {
        const QString log = defaultLogFile();
        a.out = QStringLiteral(
                    "Использование: vestgrad [параметр]\n"
                    "Справочник предприятий города «Вестград 2008» с картой улиц. Программа\n"
                    "открывает справочник из своей папки и параметров не требует.\n\n"
                    "Параметры:\n"
                    "  -h, --help     показать эту справку и выйти\n"
                    "  -v, --version  показать версию программы и выйти\n") +
                (log.isEmpty() ? QString()
                               : QStringLiteral("\nЖурнал программы: %1\n").arg(QDir::toNativeSeparators(log)));
        return a;
    }
    if (arguments.size() == 1 && (first == u"--version" || first == u"-v")) {
        a.out = versionText();
        return a;
    }
    // The first argument the program does not know is named; the rest are not looked at.
    const QString& unknown = (first == u"--help" || first == u"-h" || first == u"-?" ||
                              first == u"--version" || first == u"-v")
                                 ? arguments.at(1)
                                 : first;
    // When a known option comes first, a second argument must exist, since that option alone has
    // returned above: "--help x" names x.
    a.exitCode = 2;
    // A leading dash picks the wording, and at most 200 characters of the argument are repeated.
    a.err = (unknown.startsWith(u'-') ? QStringLiteral("vestgrad: неизвестный параметр «%1».\n")
                                      : QStringLiteral("vestgrad: лишний аргумент «%1».\n"))
                .arg(unknown.left(200)) +
            QStringLiteral("Справка о параметрах: vestgrad --help\n");
    return a;
}

} // namespace vg::app
