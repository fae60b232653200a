#pragma once
// The query engine (the hidden engine form): turns the definition rows into
// one SELECT, runs it into the answer, walks UNION parts, and in copy mode
// leaves the statement text in its memo instead of running it.
#include "querytool/engine/Definizione.h"
#include "fw/data/Field.h"
#include <QMap>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class TCampiCalcolati;
class TIBLQueryForm;
class TMemoryData;
namespace fw {
class Database;
class Query;
class Table;
class DecimalSum;
}

class TIBFQuerForm {
public:
    TIBFQuerForm(TIBLQueryForm* Owner, int Utente, fw::Database* Database, TMemoryData* TabIntTmp,
                 fw::Table* Tabella, const QString& DirLavoro, const QString& DirBin, const QString& Ditta,
                 int LivelloCatena);
    virtual ~TIBFQuerForm();
    TIBFQuerForm(const TIBFQuerForm&) = delete;
    TIBFQuerForm& operator=(const TIBFQuerForm&) = delete;

    // ---- State ----
    bool Clipboard = false;             // copy mode: build the text, do not run it
    bool RispostaOrdinata = false;      // the answer's SQL ends with an ORDER BY of the sort command
    std::array<int, 256> Raggruppa{};   // grouping code per answer column (field number - 1)
    QStringList MemoPerClipboard;
    int Utente = 0;
    int LivelloCatena = 0;
    QString DirLavoro, DirBin, Ditta;

    // ---- Running ----
    // Builds and runs the whole query of the definition rows over the main
    // table (or the chained answer of the previous level) into Risposta.
    bool EseguiInterrogazione(int Livello, TMemoryData& Righe, const QString& TabellaPrincipale,
                              fw::Query& Risposta, bool Union);
    // Builds and runs the statement of the rows whose Numero lies in [Da, A].
    bool Interroga(int Da, int A, TMemoryData& Righe, fw::Query& Risposta, fw::Table& Tabella);
    // The statement of those rows, line by line; also tells which computed
    // steps the rows ask for.
    struct TComposizione {
        QStringList Righe;
        bool SommaProg = false;
        bool Intero = false;
    };
    TComposizione ComponiSQL(const TRigheDefinizione& Righe, const QString& Tabella);
    // Called after the answer opened, to apply a stored appearance.
    std::function<void()> ApplicaAspettoStorico;

    // ---- Text rules ----
    static QString EstraiCalc(const QString& Testo);
    static QString EstraiExtract(const QString& Testo);
    static bool TestGroupBy(const QString& Espressione);
    // The condition of a search text over a field of the given type.
    static QString CondizioneRicerca(const QString& Nome, const QString& Testo, fw::FieldType Tipo);
    // A field name as a statement writes it: as it is (the server reads it
    // in upper case), quoted exactly when the server would read it as one of
    // its reserved words (POSITION, VALUE, DATE...) or it is no plain name.
    static QString NomeSql(const QString& Nome);
    // A name as written with or without its alias ("B.VALUE", "DATE"), the
    // name part written by NomeSql; no alias added.
    static QString RiferimentoSql(const QString& Nome);
    // The field with its table's alias: "XX." + name, or a joined table's
    // "B.NAME" as given; the name written by NomeSql.
    static QString CampoSql(const QString& Nome);
    // Field name Nome prefixed by "XX." where it stands as a name outside quoted literals.
    static QString AggiungiAlias(const QString& Condizione, const QString& Nome);
    // Type of a definition field (Unknown when not found).
    fw::FieldType DeterminaTipoCampo(const QString& Nome, const TRigheDefinizione& Righe);
    // Chained-answer table of a level: "RSUCC" + user + level, two digits each.
    QString TabellaCatena(int Livello) const;
    // Linked stored queries: a join header whose table is "XXXXXXXX.XXX"
    // joins the answer table of the stored query whose code leads its
    // Condizione. The tables by code, filled before each run.
    static QString NomeCollegata() { return QStringLiteral("XXXXXXXX.XXX"); }
    static QString CodiceCollegata(const QString& Condizione);
    QMap<QString, QString> TabelleCollegate;

    // ---- Grouping code (5 digits: descending, sort position, total, display) ----
    static QString Codice5(int Codice);
    static int EstraiPosizioneOrdinamento(int Codice);
    int TipoRaggruppamento(int Colonna) const;
    void AggTipoRaggruppamento(int Colonna, QChar Cifra);
    bool ControlloSuTotali(int Colonna) const;
    void AzzeraRaggruppa() { Raggruppa.fill(0); }
    // A value of an answer field as the answer view shows it by the display
    // digit of its column: for numbers with decimals 1 an amount, 2 a whole
    // number, 0 as stored (a scaled number with every decimal of its scale);
    // other fields by their display text.
    static QString TestoCifre(const fw::Field& Campo, const QVariant& Valore, int Cifra);
    // The picture of those figures, for who writes them elsewhere (the
    // chart's labels): "#,##0.00", "#,##0", a scaled number's "0.00..." or
    // its display format; empty for a floating point number as stored.
    static QString FormatoCifre(const fw::Field& Campo, int Cifra);
    // Fields whose values add up into a printed totals line.
    static bool Sommabile(const fw::Field& Campo);
    // A column's total as its figures are shown (TestoCifre), rounded on its
    // digits: by the display digit 1 or 2 of a number with decimals; as
    // stored otherwise, a whole total as a whole number and one with
    // decimals with the decimals the column's values show; thousands
    // separators always; 0 is empty.
    static QString TestoTotale(const fw::Field& Campo, const fw::DecimalSum& Totale, int Cifra);

    // ---- Computed columns (progressive sum, integer part) ----
    // Run after the answer opened when the rows ask for them; they return
    // false on failure. On success the answer reads a local scratch table.
    virtual bool EseguiSommaProg(fw::Query& Risposta, const TRigheDefinizione& Righe);
    virtual bool EseguiIntero(fw::Query& Risposta, const TRigheDefinizione& Righe);
    // The scratch tables of the last run's computed columns (made on first use).
    TCampiCalcolati& CampiCalcolati();
    // The computed columns of the last run were stopped by the person.
    bool CalcoloAnnullato() const;

    static QString MessaggioSintassi() { return QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti"); }

private:
    fw::FieldType tipoInTabella(const QString& Tabella, const QString& Campo);
    // The table a join header names: its folder and table, or a linked query's table.
    QString tabellaIntestazione(const TRigaDefinizione& Intestazione) const;
    TIBLQueryForm* m_owner;
    fw::Database* m_db;
    TMemoryData* m_tabIntTmp;
    fw::Table* m_tabella;
    fw::Table* m_tabellaCorrente = nullptr;   // the table of the running statement
    std::unique_ptr<TCampiCalcolati> m_campiCalcolati;
};
