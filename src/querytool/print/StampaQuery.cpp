// Print command of the answer view.
#include "querytool/print/StampaQuery.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/L6Query.h"
#include "querytool/dialogs/SceltaFont.h"
#include "querytool/print/StampaCrystal.h"
#include "querytool/print/TitSt.h"
#include "foundation/MemDS.h"
#include "fw/db/Query.h"
#include "fw/platform/Clock.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

// In the one-row view every visible field of the data set becomes a column, and field index 1 gets
// LarghezzaValore. The other fields get the larger of their display width and size: displayWidth
// 10 with size 30 gives 30. Otherwise the columns are the form's answer columns with Vis set,
// taken in the order of Form.Colonne with field number Campo and width Dim.
QList<TColonnaTesto> ColonneStampate(TIBLQueryForm& Form, fw::DataSet& Dati, int LarghezzaValore)
{
    QList<TColonnaTesto> c;
    if (Form.VistaUnRecord) {
        for (int i = 0; i < Dati.fieldCount(); ++i) {
            const fw::Field* f = Dati.field(i);
            if (!f->visible) continue;
            c << TColonnaTesto{i, i == 1 ? LarghezzaValore : std::max(f->displayWidth, int(f->size()))};
        }
        return c;
    }
    for (const TColonnaRisposta& k : Form.Colonne)
        if (k.Vis) c << TColonnaTesto{k.Campo, k.Dim};
    return c;
}

void ButtonStampaClick(TIBLQueryForm& Form, TStatoStampa& Stato)
{
    // The report folder and the project files are built by appending to this folder. An empty
    // folder, or the Windows folder, falls back to the current folder with a trailing "/".
    QString bin = Form.DirBin;
    if (bin.isEmpty() || bin.compare(QLatin1String("C:\\WINDOWS"), Qt::CaseInsensitive) == 0)
        bin = fw::platform::currentFolder() + QLatin1Char('/');
    // The value column is kept between 45 and 100 characters: a longest value of 30 prints at 45,
    // and one of 250 prints at 100.
    const int larghezzaValore = qBound(45, Form.LunghezzaMassimaDato, 100);
    // The one-row view prints the record table and the list view prints the answer table; when
    // that table is missing the command does nothing.
    fw::DataSet* dati = Form.VistaUnRecord ? static_cast<fw::DataSet*>(Form.TabRecTmp.get())
                                           : static_cast<fw::DataSet*>(Form.TabRispTmp.get());
    if (!dati) return;

    Stato.Titolo = QStringLiteral("Ditta: ") + Form.Ditta + QStringLiteral(" Tabella: ") + Form.NomeTabellaPrincipale +
                   QStringLiteral("  Data: ") + fw::FormatSettings::current().dateToStr(fw::platform::Clock::today());
    // Each command starts with empty notes and with page numbering on; the dialog writes the
    // title, notes and numbering back through its references only on OK.
    Stato.Note.clear();
    Stato.NumeraPagine = true;
    TTitStForm dialogo(nullptr, Stato.Titolo, Stato.NumeraPagine, Form.Ditta, Stato.Note);
    dialogo.CartellaReport = bin + QStringLiteral("Report");
    TStampaLST lst(Form, Stato, &dialogo, bin);
    // The handlers capture lst and dialogo by reference, which works only because the dialog runs
    // modally inside this function.
    QObject::connect(dialogo.ButtonEditReport, &QPushButton::clicked, &dialogo, [&lst] {
        fw::ui::eseguiProtetto([&] { lst.ButtonEditReportClick(); });
    });
    // A change to memo printing, page numbering, orientation or an accepted font marks the form's
    // print layout as not current. Type 0 then builds its project file again instead of reusing
    // it.
    auto superato = [&Form] { Form.LayoutStampaCorrente = false; };
    QObject::connect(dialogo.CheckStampaMemoEstesi, &QCheckBox::clicked, &dialogo, superato);
    QObject::connect(dialogo.CheckNumeraPagine, &QCheckBox::clicked, &dialogo, superato);
    QObject::connect(dialogo.Orientamento, &QButtonGroup::idClicked, &dialogo, superato);
    QObject::connect(dialogo.ButtonFontStampa, &QPushButton::clicked, &dialogo, [&dialogo, superato] {
        if (ScegliFont(&dialogo, dialogo.FontDialog1, dialogo.ColoreDialog1)) superato();
    });
    // The font chosen for the answer view is the print's starting font.
    if (Form.FontRispostaScelto) {
        dialogo.FontLista = Form.FontRisposta;
        dialogo.ColoreLista = Form.ColoreFontRisposta;
        if (dialogo.TipoStampa() == 0) {
            dialogo.FontDialog1 = Form.FontRisposta;
            dialogo.ColoreDialog1 = Form.ColoreFontRisposta;
        }
    }

    auto prendiFont = [&] {
        Form.FontStampa = dialogo.FontDialog1;
        Form.ColoreStampa = dialogo.ColoreDialog1;
    };
    // The font is copied into the form before the dialog runs and again after it closes, whatever
    // button closed it, so the form holds the dialog's font at both times.
    prendiFont();
    if (Stato.MostraDialogo) Stato.MostraDialogo(dialogo);
    else dialogo.exec();
    prendiFont();

    // A change of print type also makes the layout not current. The type and the memo setting are
    // kept even on Cancel; only Risultato 1 goes on to print.
    if (dialogo.TipoStampa() != Stato.TipoStampa) {
        Stato.TipoStampa = dialogo.TipoStampa();
        Form.LayoutStampaCorrente = false;
    }
    Stato.MemoEstesi = dialogo.CheckStampaMemoEstesi->isChecked();
    if (dialogo.Risultato != 1) return;
    const QString nome = dialogo.EditNomeReport->text();
    // Type 0, all shown as a preview. With an empty name the project file is reused while the
    // layout is current and rebuilt otherwise. An existing named .lst file is printed as it is. A
    // named file that is missing is replaced by a rebuilt project file only after the person
    // answers Yes.
    if (Stato.TipoStampa == 0) {
        if (nome.isEmpty()) {
            if (Form.LayoutStampaCorrente || lst.CreaFileLSTAvanzato(lst.FileProgetto()))
                lst.StampaReportLstAvanzato(lst.FileProgetto(), TStampaLST::Anteprima);
        } else if (fw::platform::fileExists(lst.FileReport(nome, QStringLiteral(".lst")))) {
            lst.StampaReportLstAvanzato(lst.FileReport(nome, QStringLiteral(".lst")), TStampaLST::Anteprima);
        } else if (fw::ui::Messages::askYesNo(MessaggioReportNonTrovato(), QString(), fw::ui::Icon::Information)) {
            if (lst.CreaFileLSTAvanzato(lst.FileProgetto()))
                lst.StampaReportLstAvanzato(lst.FileProgetto(), TStampaLST::Anteprima);
        }
        return;
    }
    // Any other value, such as -1 when no type button is checked, prints nothing.
    if (Stato.TipoStampa != 1 && Stato.TipoStampa != 2) return;

    TOpzioniTesto o;
    o.NumeraPagine = Stato.NumeraPagine;
    o.MemoEstesi = Stato.MemoEstesi;
    TIBFQuerForm* motore = Form.Motore.get();
    // The grouping kind and the total check of each column are asked of the engine form; without
    // an engine, every column gets 0 and false.
    o.TipoRaggruppamento = [motore](int c) { return motore ? motore->TipoRaggruppamento(c) : 0; };
    o.ControlloSuTotali = [motore](int c) { return motore && motore->ControlloSuTotali(c); };
    auto tabelle = GeneraTabelleTesto(*dati, ColonneStampate(Form, *dati, larghezzaValore), Form.DirLavoro, Form.Ditta,
                                      Stato.Titolo, Stato.Note, o);
    if (!tabelle) return;   // stopped by the person: nothing is printed
    // Type 2 passes the report name from the dialog, "TEXT" by default, to the report engine
    // together with the text tables.
    if (Stato.TipoStampa == 2) {
        StampaCrystal(bin, nome, *tabelle);
        return;
    }
    // Type 1 uses the named .lst file. With an empty name it creates the project file anew on each
    // print, with no check of LayoutStampaCorrente.
    QString progetto = lst.FileReport(nome, QStringLiteral(".lst"));
    if (nome.isEmpty()) {
        progetto = lst.FileProgetto();
        if (!lst.CreaFileLSTStandard(progetto)) return;
    }
    lst.StampaReportLSTStandard(progetto, TStampaLST::Anteprima, *tabelle);
}

void InstallaStampa(TIBLQueryForm& Form)
{
    // The state is shared by the stored command, so the title, type and memo choice last from one
    // print command of the form to the next.
    auto stato = std::make_shared<TStatoStampa>();
    Form.Stampa = [&Form, stato] { ButtonStampaClick(Form, *stato); };
}
