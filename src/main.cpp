// Program entry: one reception run, then the end.
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "business/DMMagF.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include "fw/ui/Traduzione.h"
#include "querytool/ApriQuery.h"
#include "reception/OrdiniWeb.h"

#include <QApplication>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    try {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationDisplayName(TOrdiniWebForm::Titolo);
        fw::ui::installaTraduzioneItaliana();   // Qt's own buttons and dialogs in Italian
    } catch (const std::exception&) {
        return 1;   // the start-up could not run at all
    }
    static fw::ui::QtMessageService messaggi;
    fw::ui::Messages::install(&messaggi);
    // The run never asks a question; SIGTERM and SIGINT end it cleanly, the
    // run lock given back as on every other way out.
    fw::ui::setNonPresidiato(true);
    fw::ui::installaGestoreTerminazione();
    RegistraQueryTool();   // the grids' "Query" command opens the query tool

    int uscita = 0;
    {
        // Its creation is the whole run; it closes itself and asks the
        // application to terminate.
        TOrdiniWebForm OrdiniWebForm(app.get());
        uscita = OrdiniWebForm.CodiceUscita();   // non-zero: the run could not do its work

        // The further module instances of the program, unused by the run.
        TDataModuleDocF DataModuleDocF(nullptr, nullptr);
        TDataModuleMagF DataModuleMagF(nullptr, nullptr);
        TDataModuleDittaF DataModuleDittaF(nullptr, nullptr);

        app->exec();   // ends at once: termination was already asked
    }
    fw::ui::Messages::install(nullptr);
    return uscita;
}
