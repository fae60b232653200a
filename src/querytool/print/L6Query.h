#pragma once
// The query form's side of the list print engine: the report variables and
// fields defined from the answer, the advanced print loop over the answer's
// records, the simple print loop over the text tables, the report designer
// command and the two project writers as the form calls them. One object per
// print command.
#include "querytool/print/MessaggioGuasto.h"
#include "fw/data/Decimal.h"
#include <QString>
#include <array>
#include <cstdint>

class TIBLQueryForm;
class TTitStForm;
class TGenTabStForm;
class TL6_;
struct TStatoStampa;
struct LstFont;
namespace fw {
class DataSet;
class Field;
}

class TStampaLST {
public:
    // Dialogo: the print dialog of the command (its page-number, memo,
    // orientation and font controls), or none. DirBin: the bin folder.
    TStampaLST(TIBLQueryForm& Form, TStatoStampa& Stato, TTitStForm* Dialogo, const QString& DirBin);

    // Destination of the preview.
    static constexpr int32_t Anteprima = 512;
    // The generated project: DirBin + "Report/DGXTemp.lst".
    QString FileProgetto() const;
    // A named project: DirBin + "Report/" + name + Estensione, as the folder spells it.
    QString FileReport(const QString& Nome, const QString& Estensione) const;

    // Write the projects; a failure shows an error box and gives false.
    bool CreaFileLSTAvanzato(const QString& File);   // sets the project-current flag
    bool CreaFileLSTStandard(const QString& File);   // also stores print type 1

    // Print loops; false when nothing was printed.
    bool StampaReportLstAvanzato(const QString& File, int32_t Destinazione);
    bool StampaReportLSTStandard(const QString& File, int32_t Destinazione, TGenTabStForm& Tabelle);

    // Definitions (the define events of the engine component).
    void ReportDefineVariablesLSTAvanzata(TL6_& Sender, intptr_t UserData, bool IsDesignMode);
    void ReportDefineFieldsLSTAvanzata(TL6_& Sender, intptr_t UserData, bool IsDesignMode);
    void DefineVars1(TL6_& Sender, const fw::DataSet& Testate);
    void DefineFields1(TL6_& Sender, const fw::DataSet& Righe);

    // The print dialog's "Edita report".
    void ButtonEditReportClick();

    // Type and value of a field as the engine takes it; BcdTesto: BCD as text.
    static QString ValoreCampo(const fw::Field& Campo, bool BcdTesto, int32_t& Tipo);

    static QString MessaggioFileMancante(const QString& File)
    {
        return QStringLiteral("Attenzione: file ") + File + QStringLiteral(" non trovato, impossibile continuare");
    }
    static QString MessaggioReportNonValido(const QString& File)
    {
        return QStringLiteral("Attenzione: il file ") + File +
               QStringLiteral(" non è un report valido per questa query\r\nSugg.: controllare i campi con totali alla fine.");
    }
    static QString MessaggioScrittura(const QString& File, const QString& Motivo)
    {
        return MessaggioGuasto(QStringLiteral("Impossibile scrivere il report "), File, Motivo);
    }
    // A print the engine could not make or write (any failure but the
    // person's stop), with the engine's own words on what, where and why.
    static QString MessaggioStampaFallita(const QString& File, int32_t Codice, const QString& TestoMotore);

private:
    fw::DataSet* dati() const;
    bool totaliRichiesti() const;
    bool sommabile(int Campo) const;
    void impostaComponente(TL6_& L6) const;
    // Start and the options dialog, with the messages; true when the print goes on.
    bool avvia(TL6_& L6, const QString& File, int32_t Destinazione);
    // Hands the line just defined to the engine, a new page (its variables
    // defined again by Variabili) each time the page is full. 0 while the
    // print goes on, else the result that ended it: the person's stop
    // (cm32l6::CANCELLED) or a failure.
    template <class Variabili> static int32_t consegna(TL6_& L6, Variabili&& variabili);
    // The end of the table and of the print, then the preview. A print ended
    // (Esito: the person's stop, or a failure, also one met at its end)
    // shows nothing; a failure is told. True when shown.
    static bool chiudi(TL6_& L6, const QString& File, int32_t Destinazione, int32_t Esito);
    static void segnalaGuasto(TL6_& L6, const QString& File, int32_t Codice);
    bool numeraPagine() const;
    // The projects' font: the dialog's font and colour, else the form's print font.
    LstFont fontStampa() const;

    TIBLQueryForm& m_form;
    TStatoStampa& m_stato;
    TTitStForm* m_dialogo;
    QString m_bin;
    bool m_totali = false;
    // Where the advanced print's fields are read: the answer, or its forward
    // cursor during a print (null: the answer).
    fw::DataSet* m_fonte = nullptr;
    std::array<fw::DecimalSum, 256> m_somme{};
};
