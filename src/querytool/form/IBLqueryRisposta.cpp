// The answer view: columns, grouping codes, sort and the one-row view.
#include "querytool/form/IBLquery.h"
#include "foundation/MemDS.h"
#include "foundation/QyxClass.h"
#include "foundation/Stampe.h"
#include "fw/data/Decimal.h"
#include "fw/db/Query.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"

namespace {

// Default column width: a positive displayWidth always wins, text fields take their size clamped
// to 4..40 (size 2 gives 4, size 100 gives 40), blobs 30, dates 10, date-times 19, anything else
// 12.
int larghezzaBase(const fw::Field* f)
{
    if (f->displayWidth > 0) return f->displayWidth;
    if (fw::isTextType(f->dataType())) return qBound(4, f->size(), 40);
    if (f->isBlob()) return 30;
    if (f->dataType() == fw::FieldType::Date) return 10;
    if (f->dataType() == fw::FieldType::DateTime) return 19;
    return 12;
}

// Cuts the title to the column width, so "DESCRIZIONE" with Dim 4 gives "DESC"; a width at or
// above the name length keeps it whole.
QString titolo(const QString& Nome, int Dim)
{
    return Dim < Nome.size() ? Nome.left(Dim) : Nome;
}

} // namespace

// Builds one visible column per answer field in field order, so the column index equals the field
// index until applicaAspetto or ColonnaSpostata reorders Colonne.
void TIBLQueryForm::colonneBase()
{
    Colonne.clear();
    for (int i = 0; i < TabRispTmp->fieldCount(); ++i) {
        const fw::Field* f = TabRispTmp->field(i);
        const int dim = larghezzaBase(f);
        Colonne << TColonnaRisposta{i, dim, true, titolo(f->fieldName(), dim)};
    }
}

void TIBLQueryForm::applicaAspetto(const QList<QVariantList>& Righe)
{
    // Rows: field index, Dim, Vis, Pos.
    if (Colonne.isEmpty()) colonneBase();
    // Works on a copy so Colonne is replaced once, after both the settings and the order are
    // known.
    QList<TColonnaRisposta> nuove = Colonne;
    QList<QPair<int, int>> posizioni;
    // A row whose field index matches no column changes no width but still takes part in the
    // ordering below.
    for (const QVariantList& r : Righe) {
        const int campo = r[0].toInt();
        for (TColonnaRisposta& c : nuove)
            if (c.Campo == campo) {
                c.Dim = r[1].toInt();
                // Only the integer 1 counts as visible; any other value hides the column.
                c.Vis = r[2].toInt() == 1;
                c.Titolo = titolo(TabRispTmp->field(campo)->fieldName(), c.Dim);
            }
        posizioni << qMakePair(r[3].toInt(), campo);
    }
    // stable_sort keeps the row order for equal Pos values; rows (field 2, Pos 0) and (field 0,
    // Pos 1) over three fields give columns 2, 0, and then 1 from the loop below.
    std::stable_sort(posizioni.begin(), posizioni.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TColonnaRisposta> ordinate;
    for (const auto& p : posizioni)
        for (const TColonnaRisposta& c : nuove)
            if (c.Campo == p.second) ordinate << c;
    // Columns named by no row keep their relative order after the placed ones, so a field absent
    // from the saved look is still shown.
    for (const TColonnaRisposta& c : nuove)
        if (std::none_of(ordinate.begin(), ordinate.end(), [&](const TColonnaRisposta& o) { return o.Campo == c.Campo; }))
            ordinate << c;
    Colonne = ordinate;
    ridisegna();
}

// Builds default columns only when none exist, so a look already applied by applicaAspetto
// survives entering the answer view.
void TIBLQueryForm::SettaFormRisposta()
{
    VistaRisposta = true;
    LayoutStampaCorrente = false;
    if (Colonne.isEmpty()) colonneBase();
    ridisegna();
}

QString TIBLQueryForm::TestoCella(const fw::Field* Campo) const
{
    // A null field gives an empty string instead of a formatted value.
    return Campo ? TestoValore(Campo->index(), Campo->value()) : QString();
}

QString TIBLQueryForm::TestoValore(int Campo, const QVariant& Valore) const
{
    // The text depends on the field's current grouping code in Motore, so an F5 change alters how
    // the same value is shown.
    return TIBFQuerForm::TestoCifre(*TabRispTmp->field(Campo), Valore, Motore->TipoRaggruppamento(Campo));
}

void TIBLQueryForm::DBGrid2KeyUp(int Tasto, int Colonna)
{
    // F7 toggles the one-row view whatever the column; every other key acts only in the grid view
    // on a valid column index.
    if (Tasto == Qt::Key_F7) {
        MostraUnRecord(!VistaUnRecord);
        return;
    }
    if (VistaUnRecord || Colonna < 0 || Colonna >= Colonne.size()) return;
    switch (Tasto) {
    case Qt::Key_F3: {
        // F3 hides the column but never the last visible one: with a single visible column the key
        // does nothing.
        const auto visibili = std::count_if(Colonne.begin(), Colonne.end(), [](const TColonnaRisposta& c) { return c.Vis; });
        if (visibili > 1 && Colonne[Colonna].Vis) {
            Colonne[Colonna].Vis = false;
            LayoutStampaCorrente = false;
        }
        break;
    }
    case Qt::Key_F4:
        // F4 reopens the answer and rebuilds the default columns, discarding widths, hidden
        // columns and order.
        TabRispTmp->close();
        TabRispTmp->open();
        colonneBase();
        LayoutStampaCorrente = false;
        break;
    case Qt::Key_F5: {
        const int campo = Colonne[Colonna].Campo;
        const int cifra = Motore->TipoRaggruppamento(campo);
        // F5 cycles the grouping code 0, 1, 2 and back: code 2 gives (2+1)%3 = 0, stored as the
        // character '0'.
        Motore->AggTipoRaggruppamento(campo, QChar(QLatin1Char('0' + (cifra + 1) % 3)));
        break;
    }
    // Keys with no action return without a redraw.
    default: return;
    }
    ridisegna();
}

void TIBLQueryForm::ColonnaSpostata(int Da, int A)
{
    // Out-of-range indexes or a move onto itself are ignored.
    if (Da < 0 || Da >= Colonne.size() || A < 0 || A >= Colonne.size() || Da == A) return;
    Colonne.move(Da, A);
    LayoutStampaCorrente = false;
    ridisegna();
}

// The ORDER BY of the grouping codes: answer positions in sort-position
// order, one direction for the whole key.
void TIBLQueryForm::applicaOrdinamento()
{
    // Any grouping code above 99 asks for sorting and any above 9999 for descending order; one
    // descending code makes the whole key descending.
    bool ordina = false, decrescente = false;
    for (int c : Motore->Raggruppa) {
        if (c > 99) ordina = true;
        if (c > 9999) decrescente = true;
    }
    // Drops lines from the end until one containing ORDER BY has been removed, and never removes
    // the first line; it expects the clause added below to be the tail of the SQL.
    auto togliOrdine = [&] {
        QStringList righe = TabRispTmp->sql().lines();
        while (righe.size() > 1) {
            const bool ordine = righe.last().toUpper().contains(QLatin1String("ORDER BY"));
            righe.removeLast();
            if (ordine) break;
        }
        TabRispTmp->sql().setLines(righe);
    };
    if (ordina) {
        // posti is indexed by sort position 1..31 (slot 0 unused) and holds 1-based answer
        // columns; field 0 at position 2 and field 3 at position 1 give "ORDER BY", "4, ", "1".
        QStringList posti(32);
        for (int i = 0; i < TabRispTmp->fieldCount() && i < int(Motore->Raggruppa.size()); ++i) {
            const int p = TIBFQuerForm::EstraiPosizioneOrdinamento(Motore->Raggruppa[size_t(i)]);
            if (p >= 1 && p <= 31) posti[p] = QString::number(i + 1);
        }
        // Removing empty slots lets sort positions have gaps; a later field with the same position
        // overwrites the earlier one.
        posti.removeAll(QString());
        TabRispTmp->close();
        // The old clause is removed only when RispostaOrdinata records that this code added one.
        if (Motore->RispostaOrdinata) togliOrdine();
        QStringList righe = TabRispTmp->sql().lines();
        righe << QStringLiteral("ORDER BY");
        // One direction for the whole key: the server reads a direction per position.
        const QString verso = decrescente ? QStringLiteral(" DESCENDING") : QString();
        for (int i = 0; i < posti.size(); ++i)
            righe << posti[i] + verso + (i + 1 < posti.size() ? QStringLiteral(", ") : QString());
        TabRispTmp->sql().setLines(righe);
        TabRispTmp->open();
        Motore->RispostaOrdinata = true;
    } else if (Motore->RispostaOrdinata) {
        TabRispTmp->close();
        togliOrdine();
        TabRispTmp->open();
        Motore->RispostaOrdinata = false;
    }
}

void TIBLQueryForm::ButtonOrdinaClick()
{
    // The current look is captured into TabAspRTmp first, so it can be reapplied below after the
    // answer is reopened.
    SalvaAspetto();
    // A missing dialog or a cancelled one leaves sort and look untouched.
    if (!Dialoghi.OrdinaTotali || !Dialoghi.OrdinaTotali(Motore->Raggruppa)) return;
    fw::ui::CursoreAttesa attesa;
    LayoutStampaCorrente = false;
    applicaOrdinamento();
    QList<QVariantList> righe;
    // Fields 0, 2, 3 and 4 of TabAspRTmp are NCampo, Dim, Vis and Pos, the row layout
    // applicaAspetto expects.
    for (int i : TabAspRTmp->visibleRecords())
        righe << QVariantList{TabAspRTmp->recordFieldValue(i, 0), TabAspRTmp->recordFieldValue(i, 2),
                              TabAspRTmp->recordFieldValue(i, 3), TabAspRTmp->recordFieldValue(i, 4)};
    applicaAspetto(righe);
}

void TIBLQueryForm::ButtonRitornaQueryClick()
{
    // The one-row view is closed before leaving the answer view so its flags do not carry into the
    // next run.
    if (VistaUnRecord) MostraUnRecord(false);
    VistaRisposta = false;
    ridisegna();
    // In history mode, with a captured look and Codice1 other than 1000, the user is asked only
    // when the look differs from the stored one or none is stored.
    if (ModalitaStorico && !TabAspRTmp->isEmpty() && Codice1 != 1000) {
        SalvaAspetto();
        if (ControllaAspettoSalvato(ChiaveC1(), ChiaveC2())
            && fw::ui::Messages::askOkCancel(QStringLiteral("Aggiornare lo storico aspetto?")))
            SalvaAspettoSuStorico(ChiaveC1(), ChiaveC2());
    }
}

QString TIBLQueryForm::ButtonNumeroRecordClick()
{
    // An inactive answer counts as 0; the text is also returned to the caller.
    const int n = TabRispTmp->active() ? TabRispTmp->recordCount() : 0;
    const QString testo = QStringLiteral("Numero record presenti: ") + (n == 0 ? QStringLiteral("0") : FormattaIntero(n));
    fw::ui::Messages::show(testo);
    return testo;
}

void TIBLQueryForm::ButtonCappottaClick()
{
    if (!UnRecordAdApertura) {
        MostraUnRecord(!VistaUnRecord);
        return;
    }
    // Opened in one-row mode: the view is shown, asked again for the next
    // run, and the form goes back to the definition.
    MostraUnRecord(true);
    // Set again after MostraUnRecord, so the next run still opens in one-row mode.
    UnRecordAdApertura = true;
    ButtonRitornaQueryClick();
}

void TIBLQueryForm::VRVisualizza()
{
    SecondoChiudi = true;
    ridisegna();
}

void TIBLQueryForm::MostraUnRecord(bool Attiva)
{
    // The print prints the one-row table or the answer, whichever is shown:
    // a project written for the other no longer fits.
    LayoutStampaCorrente = false;
    if (!Attiva) {
        VistaUnRecord = false;
        SecondoChiudi = false;
        ridisegna();
        return;
    }
    // Without an active answer nothing is shown, though the print layout was already marked stale
    // above.
    if (!TabRispTmp->active()) return;
    // Reopening empties TabRecTmp before the rows are rebuilt.
    TabRecTmp->close();
    TabRecTmp->open();
    // Tracks the longest value text, reset on each rebuild.
    LunghezzaMassimaDato = 0;
    auto aggiungi = [&](const QString& nome, const QString& dato) {
        TabRecTmp->appendRecord({nome, dato});
        LunghezzaMassimaDato = std::max<int>(LunghezzaMassimaDato, dato.size());
    };
    // One name/value row per visible field, in field order, not in column order.
    for (int i = 0; i < TabRispTmp->fieldCount(); ++i) {
        const bool visibile = std::any_of(Colonne.begin(), Colonne.end(),
                                          [&](const TColonnaRisposta& c) { return c.Campo == i && c.Vis; });
        if (!visibile) continue;
        const fw::Field* f = TabRispTmp->field(i);
        // Blobs are split into pieces of up to 100 characters, each a row repeating the field
        // name; a call that consumes nothing ends the loop, and an empty blob still gets one empty
        // row.
        if (f->isBlob()) {
            const QString testo = f->asString();
            int inizio = 0;
            while (inizio < testo.size()) {
                QString pezzo;
                const int usati = SpezzaRiga(inizio, pezzo, testo, 100);
                if (usati <= 0) break;
                aggiungi(f->fieldName(), pezzo);
                inizio += usati;
            }
            if (testo.isEmpty()) aggiungi(f->fieldName(), QString());
        } else if (fw::isFloatType(f->dataType())) {
            // Float fields use the grouping-aware text, as in the grid.
            aggiungi(f->fieldName(), TestoCella(f));
        } else {
            // Other fields keep at most 100 characters, with line breaks replaced.
            aggiungi(f->fieldName(), SostituisciACapo(f->displayText().left(100)));
        }
    }
    TabRecTmp->first();
    VistaUnRecord = true;
    SecondoChiudi = true;
    ridisegna();
}
