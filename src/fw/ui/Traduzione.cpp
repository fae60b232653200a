/*
 * Loads Qt's Italian "qtbase" catalogue from Qt's translations folder and installs it on the
 * running application. A dynamic property on the application object marks it as done, so later
 * calls return true without loading again.
 */
#include "fw/ui/Traduzione.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fw::ui {

bool installaTraduzioneItaliana()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    static constexpr char segno[] = "ow_traduzioneItaliana";
    if (app->property(segno).toBool()) return true;
    auto* traduttore = new QTranslator(app);
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    if (!traduttore->load(italiano, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load frees the translator and sets no mark, so a later call tries again.
        delete traduttore;
        return false;
    }
    QCoreApplication::installTranslator(traduttore);
    app->setProperty(segno, true);
    return true;
}

} // namespace fw::ui
