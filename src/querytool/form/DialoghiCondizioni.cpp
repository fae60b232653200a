// The form's questions answered by their dialogs: each dialog is made for
// one question, shown, and its result and texts read back.
#include "querytool/form/DialoghiCondizioni.h"
#include "querytool/dialogs/CalcSomma.h"
#include "querytool/dialogs/EditCond.h"
#include "querytool/dialogs/Formule.h"
#include "querytool/form/IBLquery.h"
#include "querytool/dialogs/Ordetot.h"
#include "querytool/dialogs/Qyxdata.h"
#include "querytool/dialogs/Qyxin1.h"
#include "querytool/dialogs/Range.h"
#include "querytool/dialogs/Somma.h"
#include "foundation/Editdat1.h"
#include "foundation/MemDS.h"
#include "fw/db/Query.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

// The Formula, Somma, OrdinaTotali and SommaRisposta hooks capture the form by reference, so they
// are valid only while the form lives; every hook holds its own copies of padre and mostra.
void InstallaDialoghiCondizioni(TIBLQueryForm& Form, QWidget* Padre, const TMostraDialogo& Mostra)
{
    // The window may go before the form: a parent that is gone is no parent.
    const QPointer<QWidget> padre(Padre);
    // Without a display function, each dialog runs modally with exec(). A given Mostra replaces
    // how every dialog below is shown.
    const TMostraDialogo mostra = Mostra ? Mostra : TMostraDialogo([](QDialog& d) { d.exec(); });
    TDialoghiQuery& d = Form.Dialoghi;

    d.Range = [padre, mostra](bool Data, QString& Da, QString& A) {
        TRangeForm f(padre);
        f.Tipo = Data ? QStringLiteral("Data") : QStringLiteral("Valore");
        mostra(f);
        // Only Risultato 1 counts as accepted; on any other result Da and A keep what the caller
        // passed.
        if (f.Risultato != 1) return false;
        Da = Data ? f.EditData1->text() : f.Edit1->text();
        A = Data ? f.EditData2->text() : f.Edit2->text();
        return true;
    };
    d.Valore = [padre, mostra](bool Data, QString& Valore) {
        if (Data) {
            TQyxDataForm f(padre);
            mostra(f);
            // Unlike Range, the value is written back even when the dialog is cancelled, so
            // callers must go by the returned flag.
            Valore = f.EditData1->text();
            return f.Risultato == 1;
        }
        TQyxIn1Form f(padre);
        mostra(f);
        Valore = f.Edit1->text();
        return f.Risultato == 1;
    };
    d.Formula = [&Form, padre, mostra](QString& Espressione, QString& Nome) {
        TFormuleForm f(padre, *Form.TabIntTmp);
        mostra(f);
        if (f.Risultato != 1) return false;
        Espressione = f.EditFormula->text();
        Nome = f.EditNomeCampoRisposta->text();
        return true;
    };
    d.EditorCondizione = [padre, mostra](QString& Testo) {
        TEditCondForm f(padre);
        f.Memo1->setPlainText(Testo);
        mostra(f);
        if (f.Risultato != 1) return false;
        Testo = f.Memo1->toPlainText();
        return true;
    };
    d.Somma = [&Form, padre, mostra](QString& Campo, QString& Titolo) {
        TCalcSommaForm f(padre, Form.NomeTabellaPrincipale, Form.Database);
        mostra(f);
        // This dialog's outcome is read from QDialog::result() rather than from a Risultato field
        // like the others.
        if (f.result() != 1) return false;
        Campo = f.ComboCampo->currentText();
        Titolo = f.EditSomma->text();
        return true;
    };
    d.OrdinaTotali = [&Form, padre, mostra](std::array<int, 256>& Codici) {
        // Codici goes to the dialog's constructor; the hook writes nothing back itself and only
        // reports whether the dialog ended with Risultato 1.
        TOrdETotForm f(padre, Form.Ditta, *Form.TabRispTmp, Codici);
        mostra(f);
        return f.Risultato == 1;
    };
    Form.SommaRisposta = [&Form, padre, mostra] {
        // With no open answer there is nothing to sum, so no dialog is shown at all.
        if (!Form.TabRispTmp->active()) return;
        TSommaForm f(padre, Form.Ditta, Form.DirBin, Form.DirLavoro, *Form.TabRispTmp);
        mostra(f);
    };
}
