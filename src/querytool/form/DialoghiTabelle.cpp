/*
 * Installs the dialogs that change a query's table structure into the form's hooks, keeping any
 * hook that is already set. Each hook builds its dialog on the active window and runs it through
 * EseguiDialogo with the given display function. The visible-fields and lock hooks work on a copy
 * of the definition rows read with LeggiRighe. When the dialog accepts the copy or changes the
 * lock, the whole copy is written back through riscrivi, which empties the rows and refills them
 * under ModificaRighe.
 */
#include "querytool/form/DialoghiTabelle.h"
#include "querytool/dialogs/DialoghiComuni.h"
#include "querytool/dialogs/BloccaQ.h"
#include "querytool/dialogs/ElabAvan.h"
#include "querytool/dialogs/Elimina.h"
#include "querytool/dialogs/IBAgg.h"
#include "querytool/dialogs/IBCamVis.h"
#include "querytool/form/IBLquery.h"
#include "foundation/MemDS.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// The definition rows rewritten by a dialog go back into the form.
void riscrivi(TIBLQueryForm& Form, const TRigheDefinizione& Righe)
{
    // ModificaRighe lifts the form's insert guard and the read-only columns, so the rows can be
    // emptied and written again; afterwards it posts and notifies the views.
    Form.ModificaRighe([&] {
        Form.TabIntTmp->EmptyData();
        ScriviRighe(*Form.TabIntTmp, Righe);
        Form.TabIntTmp->first();
    });
}

} // namespace

void InstallaDialoghiTabelle(TIBLQueryForm& Form, const TMostraDialogo& Mostra)
{
    // Each dialog is shown through EseguiDialogo, with the caller's display function passed along,
    // possibly empty.
    const auto mostra = [Mostra](TDialogoRisultato& d) { EseguiDialogo(d, Mostra); };
    TDialoghiQuery& D = Form.Dialoghi;
    if (!D.AggiungiTabella)
        D.AggiungiTabella = [&Form, mostra, Mostra](TRigheDefinizione& Nuove, const QString& Alias) {
            TIBAggForm d(QApplication::activeWindow(), Form.Ditta, Form.Database, Form.NomeTabellaPrincipale,
                         LeggiRighe(*Form.TabIntTmp), Nuove, Alias);
            // The join dialog also receives the display function itself, so any list it opens is
            // shown the same way.
            d.MostraLista = Mostra;
            mostra(d);
            return d.Risultato == 1;
        };
    if (!D.EliminaTabella)
        D.EliminaTabella = [&Form, mostra](QString& Intestazione) {
            TEliminaForm d(QApplication::activeWindow(), LeggiRighe(*Form.TabIntTmp), Form.Ditta);
            mostra(d);
            if (d.Risultato != 1) return false;
            Intestazione = d.EditNomeTabella->currentText();
            return true;
        };
    if (!D.ElabAvanzate)
        D.ElabAvanzate = [&Form, mostra] {
            QString comando;
            TElabAvanForm d(QApplication::activeWindow(), Form.Bloccata, Form.Union, Form.CatenaPresente,
                            Form.LivelloCatena, Form.Ditta, comando);
            mostra(d);
            // The dialog writes its command into comando; an empty string means cancelled, which
            // is what ButtonElabAvanzateClick checks.
            return comando;
        };
    if (!D.CampiVisibili)
        D.CampiVisibili = [&Form, mostra] {
            TRigheDefinizione righe = LeggiRighe(*Form.TabIntTmp);
            TIBCamVisForm d(QApplication::activeWindow(), Form.Ditta, Form.Database, Form.NomeTabellaPrincipale, righe);
            mostra(d);
            if (d.Risultato != 1) return false;
            riscrivi(Form, righe);
            return true;
        };
    if (!D.BloccaQuery)
        D.BloccaQuery = [&Form, mostra] {
            TRigheDefinizione righe = LeggiRighe(*Form.TabIntTmp);
            TBloccaQForm d(QApplication::activeWindow(), Form.Bloccata, Form.Ditta, righe);
            mostra(d);
            // The lock hook checks Cambiato rather than Risultato, so the rows are rewritten only
            // when the lock really changed.
            if (!d.Cambiato) return false;
            riscrivi(Form, righe);
            return true;
        };
}
