// Side-by-side queries: parts of one definition joined by UNION.
//
// Layout of two parts: the first part's rows (shown fields turned to 6), the
// row ending it (Mostra 7), a UNION header (Nome the main table, Condizione
// "UNION", Mostra 9), the second part copied from the first and its own
// Mostra 7 row with Condizione "UNION". A following-query marker stays last.
#include "querytool/form/Catene.h"
#include "querytool/form/IBLquery.h"
#include "foundation/MemDS.h"
#include "fw/ui/Messages.h"
#include <algorithm>

namespace {

bool intestazioneUnion(const TRigaDefinizione& r)
{
    return r.Mostra == Mostra::LeftJoin && r.Condizione == QLatin1String("UNION");
}

bool marcatoreSuccessiva(const TRigaDefinizione& r)
{
    return r.Mostra == Mostra::Catena && r.Nome == TCatene::MarcatoreSuccessiva();
}

} // namespace

void TCatene::AggiungiUnioneQuery()
{
    TIBLQueryForm& f = m_form;
    TRigheDefinizione righe = LeggiRighe(*f.TabIntTmp);
    if (std::none_of(righe.begin(), righe.end(), [](const TRigaDefinizione& r) { return r.Mostra == Mostra::Visibile; })) {
        fw::ui::Messages::show(QStringLiteral("Selezionare almeno un campo da visualizzare!"), QString(),
                               fw::ui::Icon::Warning);
        return;
    }
    // The marker of a following query goes after the new part, also when
    // rows were added after it.
    TRigheDefinizione coda;
    for (qsizetype i = righe.size() - 1; i >= 0; --i)
        if (marcatoreSuccessiva(righe[i])) coda.prepend(righe.takeAt(i));

    // A part ends at a Mostra 7 row, which the query otherwise gets from its
    // lock: an unlocked first part is closed with a lock row marked "UNION"
    // (a person's lock is empty or a key of digits), so that removing the
    // last part can unlock the query again.
    if (std::none_of(righe.begin(), righe.end(), [](const TRigaDefinizione& r) { return r.Mostra == Mostra::Blocco; })) {
        righe << TRigaDefinizione{NumeroSuccessivo(righe), QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco,
                                  QStringLiteral("UNION")};
        f.Bloccata = true;
    }
    const TRigheDefinizione copia = righe;

    for (TRigaDefinizione& r : righe) {
        if (r.Mostra == Mostra::Visibile) r.Mostra = Mostra::VisibileUnion;
        if (r.Mostra == Mostra::Blocco) break;
    }
    righe << TRigaDefinizione{NumeroSuccessivo(righe), f.NomeTabellaPrincipale, Mostra::LeftJoin, QStringLiteral("UNION")};
    // The new part: the first part with its joins, without the chain markers.
    for (TRigaDefinizione r : copia) {
        const bool fine = r.Mostra == Mostra::Blocco;
        if (r.Mostra == Mostra::Catena) continue;
        r.Numero = NumeroSuccessivo(righe);
        if (fine) r.Condizione = QStringLiteral("UNION");
        righe << r;
        if (fine) break;
    }
    for (TRigaDefinizione r : coda) {
        r.Numero = NumeroSuccessivo(righe);
        righe << r;
    }
    f.Union = true;
    scriviDefinizione(righe);
}

void TCatene::EliminaUltimaQueryAffiancata()
{
    TIBLQueryForm& f = m_form;
    TRigheDefinizione righe = LeggiRighe(*f.TabIntTmp);
    if (std::none_of(righe.begin(), righe.end(), intestazioneUnion)) return;
    if (!fw::ui::Messages::askOkCancel(QStringLiteral("Elimino l'ultima query affiancata?"))) return;

    // The last part: its closing row, then everything back to the row that
    // ends the part before it, keeping the following-query marker.
    for (qsizetype i = righe.size() - 1; i >= 0; --i)
        if (righe[i].Mostra == Mostra::Blocco) {
            righe.removeAt(i);
            break;
        }
    for (qsizetype i = righe.size() - 1; i >= 0 && righe[i].Mostra != Mostra::Blocco; --i)
        if (!marcatoreSuccessiva(righe[i])) righe.removeAt(i);

    // UNION mode stays while two parts or more remain. With one part left,
    // a lock row made only to close the first part goes, and the query is
    // unlocked as it was before.
    f.Union = std::any_of(righe.begin(), righe.end(), intestazioneUnion);
    if (!f.Union) {
        for (TRigaDefinizione& r : righe)
            if (r.Mostra == Mostra::VisibileUnion) r.Mostra = Mostra::Visibile;
        const auto blocco = std::find_if(righe.begin(), righe.end(),
                                         [](const TRigaDefinizione& r) { return r.Mostra == Mostra::Blocco; });
        if (blocco != righe.end() && blocco->Condizione == QLatin1String("UNION")) {
            righe.erase(blocco);
            f.Bloccata = false;
        }
    }
    scriviDefinizione(righe);
}
