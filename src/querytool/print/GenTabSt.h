#pragma once
// Text print tables: the answer turned into page-by-page text lines in two
// scratch tables, TESTATT (one row per page) and RIGHET (one row per line),
// which the text reports print.
#include "fw/platform/LocalTable.h"
#include "querytool/print/MessaggioGuasto.h"
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>

namespace fw {
class DataSet;
class Query;
class Statement;
}

// A scratch table of a print or chart that cannot be written: its file and
// why, in the person's words (a folder in the way, a full disk...).
struct TTabellaNonScritta {
    QString File, Motivo;
};

// Runs a write of a scratch table: a failure of the system under it (the
// server's I/O error with the system's error number) becomes
// TTabellaNonScritta with the system's reason; any other error goes on as it is.
void ScriviTabella(const fw::platform::LocalTable& Tabella, const std::function<void()>& Scrivi);

// Prepares the text tables and appends their lines; a table that cannot be
// written throws TTabellaNonScritta (the tables already made are removed
// when the preparation fails).
class TGenTabStForm {
public:
    static constexpr int LarghezzaRiga = 137;   // longest text line

    // Prepares both tables under DirLavoro and writes the first page heading.
    // Intestazione: title, notes, empty, column headings, dash line.
    TGenTabStForm(const QString& DirLavoro, const QString& Ditta, bool NumeraPagine,
                  const std::array<QString, 5>& Intestazione);
    ~TGenTabStForm();
    TGenTabStForm(const TGenTabStForm&) = delete;
    TGenTabStForm& operator=(const TGenTabStForm&) = delete;

    void AggiungiRiga(const QString& Testo);
    void AggiungiPagina();
    void TerminaUltimaPagina();          // fills and closes the last page, commits
    // Drops every line and page written since the tables were prepared: both
    // tables are left empty, as the next print expects to find them.
    void Annulla();
    // Drops what was written and removes both table files: a print that
    // failed leaves no scratch table behind.
    void Elimina();
    QString Caption() const { return QStringLiteral("Query Clienti - Ditta: ") + Ditta; }

    fw::platform::LocalTable TestatT, RigheT;
    int Pagina = 0, Riga = 0, RighePerPagina = 50;
    bool NumeraPagine = true;
    QString Ditta, DirLavoro;
    std::array<QString, 5> Intestazione;

    // Folders of the two tables below a work folder.
    static QString CartellaTestatT(const QString& DirLavoro);
    static QString CartellaRigheT(const QString& DirLavoro);

private:
    void CreaTestatT();
    void CreaRigheT();
    void rimuovi();
    void prepara(fw::platform::LocalTable& Tabella, const QString& Cartella, const QString& File, bool Testa);
    void scrivi(const QString& Testo);
    void scaricaRighe();                 // writes the lines waiting in the batch
    void indiceRighe(bool Attivo);
    int riservate() const { return NumeraPagine ? 2 : 0; }
    std::unique_ptr<fw::Query> m_insTesta;
    // Lines go to RIGHET in batches of RigheLotto through one prepared
    // statement; a last, shorter batch goes line by line.
    static constexpr int RigheLotto = 64;
    std::unique_ptr<fw::Statement> m_insLotto, m_insRiga;
    QVariantList m_lotto;                // page, line, text of each waiting line
};

// A scratch table of a print or chart that cannot be made: which and why.
inline QString MessaggioTabellaNonScritta(const QString& File, const QString& Motivo)
{
    return MessaggioGuasto(QStringLiteral("Impossibile scrivere la tabella di appoggio "), File, Motivo);
}

// One printed column: the answer's field index and its column width.
struct TColonnaTesto {
    int Campo = 0;
    int Larghezza = 0;
};

struct TOpzioniTesto {
    bool NumeraPagine = true;
    bool MemoEstesi = false;                       // memo fields over several lines
    std::function<int(int Campo)> TipoRaggruppamento;   // 1 amount, 2 whole number
    std::function<bool(int Campo)> ControlloSuTotali;
};

// Appends a cell to a text line, cut so that the line never passes 137 characters.
void AggiungiCella(QString& Riga, const QString& Cella);

// Writes the text tables of an answer: heading, one line per record (more
// for wrapped memo fields), the totals line. The dataset's position is kept.
// A query's answer is read forward on a cursor of its own, so neither the
// dataset nor memory grows with the answer. Progress shows with "Annulla":
// when the person stops the work the tables are left empty and the result
// is null. Tables that cannot be made or written (a full disk) are told,
// removed, and the result is null.
std::unique_ptr<TGenTabStForm> GeneraTabelleTesto(fw::DataSet& Dati, const QList<TColonnaTesto>& Colonne,
                                                  const QString& DirLavoro, const QString& Ditta,
                                                  const QString& Titolo, const QString& Note,
                                                  const TOpzioniTesto& Opzioni);
