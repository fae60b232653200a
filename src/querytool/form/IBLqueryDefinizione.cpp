// The definition view: keys and commands that change the definition rows.
#include "querytool/form/IBLquery.h"
#include "foundation/MemDS.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <optional>

namespace {

bool tipoData(fw::FieldType t)
{
    // Fields of these three types get the date dialog for a value or a range.
    return t == fw::FieldType::Date || t == fw::FieldType::DateTime || t == fw::FieldType::Time;
}

bool tipoNumerico(fw::FieldType t)
{
    return fw::isIntegerType(t) || fw::isFloatType(t);
}

QString letterale(QString Testo)
{
    // Doubles each single quote so the text stays one SQL literal inside '...'; for example l'uno
    // becomes l''uno.
    return Testo.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QString TIBLQueryForm::condizioneCorrente() const
{
    return TabIntTmp->isEmpty() ? QString() : TabIntTmp->fieldByName(QStringLiteral("Condizione"))->asString();
}

QString TIBLQueryForm::nomeCorrente() const
{
    return TabIntTmp->isEmpty() ? QString() : TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString();
}

int TIBLQueryForm::mostraCorrente() const
{
    // -1 stands for "no current row".
    return TabIntTmp->isEmpty() ? -1 : TabIntTmp->fieldByName(QStringLiteral("Mostra"))->asInteger();
}

bool TIBLQueryForm::rigaCampo() const
{
    return !TabIntTmp->isEmpty() && Mostra::campo(mostraCorrente());
}

void TIBLQueryForm::scriviCondizione(const QString& Testo, bool Modifica)
{
    // Only the first 255 characters are stored. The text replaces the whole condition; it is never
    // appended.
    ModificaRighe([&] {
        TabIntTmp->edit();
        TabIntTmp->fieldByName(QStringLiteral("Condizione"))->setAsString(Testo.left(255));
    });
    // m_modifica tells the grid it may edit Condizione. It stays true only until the next call
    // without Modifica, or until the next key in DBGrid1KeyUp.
    m_modifica = Modifica;
    if (Modifica) ridisegna();
}

fw::FieldType TIBLQueryForm::tipoCorrente()
{
    return Motore->DeterminaTipoCampo(nomeCorrente(), LeggiRighe(*TabIntTmp));
}

// A number typed by a person, as SQL writes it ("." for decimals); Ok false
// when it is no number. The typed digits go as they are: through a double
// "0,1" became 0.10000000000000001, which no NUMERIC value equals.
QString TIBLQueryForm::valoreNumerico(const QString& Testo, bool& Ok) const
{
    // Traced: "12.5" passes the C locale and is returned unchanged. "1,234" fails there because
    // group separators are rejected, then Italian reads it and it becomes "1.234". "1.234,5"
    // becomes "1234.5". An empty text is accepted as empty, and "abc" sets Ok to false.
    const QString t = Testo.trimmed();
    Ok = true;
    if (t.isEmpty()) return t;
    // "1,234" is an Italian decimal, not a thousands group.
    QLocale sql = QLocale::c();
    sql.setNumberOptions(QLocale::RejectGroupSeparator);
    bool c = false;
    sql.toDouble(t, &c);
    if (c) return t;
    QLocale(QLocale::Italian).toDouble(t, &c);
    if (c) return QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    Ok = false;
    return t;
}

void TIBLQueryForm::DBGrid1KeyUp(int Tasto)
{
    // Any key ends grid editing of Condizione.
    m_modifica = false;
    // F9 opens the editor on any row; the other keys act only on field rows.
    if (Tasto == Qt::Key_F9) {
        EditorCondizione();
        return;
    }
    if (!rigaCampo()) return;
    switch (Tasto) {
    case Qt::Key_F3: SelezionaRigaInt(); break;
    case Qt::Key_F4: MettiParentesi(); break;
    case Qt::Key_F5: InserisciNomeCampo(); break;
    case Qt::Key_F6: InserisciRange(); break;
    case Qt::Key_F7: InserisciFormule(); break;
    case Qt::Key_F10: InserisciValore(); break;
    default: break;   // F8: month/year extraction has no behaviour
    }
}

void TIBLQueryForm::SelezionaRigaInt()
{
    if (Bloccata || !rigaCampo()) return;
    const int m = mostraCorrente();
    // Only hidden and visible rows toggle. The toggle writes 0 for a visible row and 1 for any
    // other.
    if (m != Mostra::Nascosto && m != Mostra::Visibile) return;
    ModificaRighe([&] {
        TabIntTmp->edit();
        TabIntTmp->fieldByName(QStringLiteral("Mostra"))->setAsInteger(m == Mostra::Visibile ? 0 : 1);
    });
}

void TIBLQueryForm::MettiParentesi()
{
    const QString c = condizioneCorrente();
    // Traced: "" becomes "(" and "A=1" becomes "(A=1", both leaving the grid editing. "(A=1"
    // becomes "(A=1)" and ends editing.
    if (c.isEmpty()) scriviCondizione(QStringLiteral("("), true);
    else if (!c.startsWith(QLatin1Char('('))) scriviCondizione(QLatin1Char('(') + c, true);
    else scriviCondizione(c + QLatin1Char(')'));
}

void TIBLQueryForm::InserisciNomeCampo()
{
    // For example, condition "(" on the row of field PREZZO becomes "(PREZZO".
    scriviCondizione(condizioneCorrente() + nomeCorrente());
}

void TIBLQueryForm::InserisciRange()
{
    const fw::FieldType tipo = tipoCorrente();
    QString a, b;
    if (!Dialoghi.Range || !Dialoghi.Range(tipoData(tipo), a, b)) return;
    // Both bounds empty writes nothing. With one empty bound, only the other bound's test is
    // written.
    if (a.isEmpty() && b.isEmpty()) return;
    const QString F = nomeCorrente();
    QString da, fino;
    if (tipoNumerico(tipo)) {
        bool okA = true, okB = true;
        a = valoreNumerico(a, okA);
        b = valoreNumerico(b, okB);
        // One invalid bound rejects the whole range.
        if (!okA || !okB) {
            fw::ui::Messages::warning(QStringLiteral("Attenzione: valore numerico non valido!"));
            return;
        }
        da = QLatin1Char('(') + F + QStringLiteral(">=") + a + QLatin1Char(')');
        fino = QLatin1Char('(') + F + QStringLiteral("<=") + b + QLatin1Char(')');
    } else {
        da = QLatin1Char('(') + F + QStringLiteral(">='") + letterale(a) + QStringLiteral("')");
        fino = QLatin1Char('(') + F + QStringLiteral("<='") + letterale(b) + QStringLiteral("')");
    }
    // Traced for numeric field IMPORTO with 10 and 20: "(IMPORTO>=10)AND(IMPORTO<=20)". With only
    // 10 the result is "(IMPORTO>=10)".
    if (!a.isEmpty() && !b.isEmpty()) scriviCondizione(da + QStringLiteral("AND") + fino);
    else scriviCondizione(a.isEmpty() ? fino : da);
}

void TIBLQueryForm::InserisciFormule()
{
    if (Bloccata) return;
    QString espressione, nome;
    if (!Dialoghi.Formula || !Dialoghi.Formula(espressione, nome)) return;
    // Traced: expression A*2 with name DOPPIO gives "(CALC (A*2) AS DOPPIO)"; without a name it
    // gives "(CALC (A*2))".
    QString c = QStringLiteral("(CALC (") + espressione + QLatin1Char(')');
    if (!nome.isEmpty()) c += QStringLiteral(" AS ") + nome;
    scriviCondizione(c + QLatin1Char(')'));
}

void TIBLQueryForm::EditorCondizione()
{
    if (Bloccata || TabIntTmp->isEmpty()) return;
    QString testo = condizioneCorrente();
    if (!Dialoghi.EditorCondizione || !Dialoghi.EditorCondizione(testo)) return;
    // The condition is one line, so line breaks are removed with nothing put in their place:
    // "A=1\nAND B=2" becomes "A=1AND B=2".
    testo.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    scriviCondizione(testo);
}

void TIBLQueryForm::InserisciValore()
{
    const fw::FieldType tipo = tipoCorrente();
    QString v;
    if (!Dialoghi.Valore || !Dialoghi.Valore(tipoData(tipo), v)) return;
    const QString F = nomeCorrente();
    if (tipoNumerico(tipo)) {
        bool ok = true;
        v = valoreNumerico(v, ok);
        // Unlike a range bound, an empty numeric value is rejected here.
        if (!ok || v.isEmpty()) {
            fw::ui::Messages::warning(QStringLiteral("Attenzione: valore numerico non valido!"));
            return;
        }
        // Traced: field QTA with "1,5" gives "(QTA=1.5)".
        scriviCondizione(QLatin1Char('(') + F + QLatin1Char('=') + v + QLatin1Char(')'));
    } else {
        scriviCondizione(QLatin1Char('(') + F + QStringLiteral("='") + letterale(v) + QStringLiteral("')"));
    }
}

// Every row with role Da gets role A (select or deselect all).
void TIBLQueryForm::cambiaTutti(int Da, int A)
{
    if (Bloccata) {
        fw::ui::Messages::show(MessaggioBloccata());
        return;
    }
    // The loop moves the cursor, so the current row is restored afterwards when its bookmark is
    // still valid.
    const fw::Bookmark b = TabIntTmp->bookmark();
    ModificaRighe([&] {
        for (TabIntTmp->first(); !TabIntTmp->eof(); TabIntTmp->next()) {
            fw::Field* m = TabIntTmp->fieldByName(QStringLiteral("Mostra"));
            if (m->asInteger() != Da) continue;
            // Each matching row is edited and posted on its own, so the post at the end of
            // ModificaRighe finds nothing pending.
            TabIntTmp->edit();
            m->setAsInteger(A);
            TabIntTmp->post();
        }
    });
    if (TabIntTmp->bookmarkValid(b)) TabIntTmp->gotoBookmark(b);
}

void TIBLQueryForm::ButtonSelezionaTuttoClick() { cambiaTutti(Mostra::Nascosto, Mostra::Visibile); }
void TIBLQueryForm::ButtonDeselezionaTuttoClick() { cambiaTutti(Mostra::Visibile, Mostra::Nascosto); }

void TIBLQueryForm::ButtonAggiungiTClick()
{
    if (Bloccata) {
        fw::ui::Messages::show(MessaggioBloccata());
        return;
    }
    // A letter freed by a removed table is taken again before a new one.
    const QString alias = AliasLibero(LeggiRighe(*TabIntTmp));
    // An empty alias stops the command before any dialog is shown.
    if (alias.isEmpty()) return;
    TRigheDefinizione nuove;
    if (!Dialoghi.AggiungiTabella || !Dialoghi.AggiungiTabella(nuove, alias) || nuove.isEmpty()) return;
    AliasCorrente = alias;
    ModificaRighe([&] {
        // The new rows get numbers after the existing ones, in the dialog's order, and each row is
        // written with its own number.
        int n = NumeroSuccessivo(LeggiRighe(*TabIntTmp));
        for (TRigaDefinizione r : nuove) {
            r.Numero = n++;
            ScriviRighe(*TabIntTmp, {r});
        }
    });
}

void TIBLQueryForm::ButtonEliminaTClick()
{
    if (Bloccata) {
        fw::ui::Messages::show(MessaggioBloccata());
        return;
    }
    QString intestazione;
    if (!Dialoghi.EliminaTabella || !Dialoghi.EliminaTabella(intestazione)) return;
    const TRigheDefinizione righe = LeggiRighe(*TabIntTmp);
    QString alias;
    // The alias is the first letter of the Nome of the join row just after the matching header.
    // With no header, or no join row after it, nothing is removed.
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (righe[i].Nome != intestazione || !Mostra::intestazione(righe[i].Mostra)) continue;
        if (i + 1 < righe.size() && righe[i + 1].Mostra == Mostra::Coppia) alias = righe[i + 1].Nome.left(1);
        break;
    }
    if (alias.isEmpty()) return;
    const QString prefisso = alias + QLatin1Char('.');
    // Refuses when any condition starts with the alias and a dot, because another row still refers
    // to that table.
    for (const TRigaDefinizione& r : righe)
        if (r.Condizione.startsWith(prefisso)) {
            fw::ui::Messages::show(QStringLiteral(
                "Cancellazione Impossibile: la tabella da eliminare\rha un collegamento con una tabella presente nella query!"));
            return;
        }
    if (!fw::ui::Messages::askOkCancel(QStringLiteral("Elimino la tabella e gli elementi ad essa collegata?"))) return;
    ModificaRighe([&] {
        TabIntTmp->first();
        // The cursor advances only when a row is kept; after a deletion the loop reads the current
        // row again.
        while (!TabIntTmp->eof()) {
            const QString nome = TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString();
            // Removes the header and every row whose name contains the prefix anywhere, for
            // example "B.CODICE" for alias B.
            if (nome == intestazione || nome.contains(prefisso)) TabIntTmp->deleteRecord();
            else TabIntTmp->next();
        }
        TabIntTmp->first();
    });
}

void TIBLQueryForm::ButtonElabAvanzateClick()
{
    if (!Dialoghi.ElabAvanzate) return;
    const QString comando = Dialoghi.ElabAvanzate();
    if (comando.isEmpty()) return;
    // The three chain commands need history mode. The visible-fields and lock commands go to their
    // dialogs, and every other command goes to ComandoAvanzato.
    const bool catena = comando == QLatin1String("PassaPrecedente") || comando == QLatin1String("PassaSuccessiva")
                        || comando == QLatin1String("EliminaSuccessiva");
    if (catena && !ModalitaStorico) {
        fw::ui::Messages::show(MessaggioStorico());
        return;
    }
    if (comando == QLatin1String("CampiVisibili")) {
        if (Dialoghi.CampiVisibili) Dialoghi.CampiVisibili();
        return;
    }
    if (comando == QLatin1String("BloccaQuery")) {
        if (Dialoghi.BloccaQuery) Dialoghi.BloccaQuery();
        return;
    }
    // A chained step runs the query and stores its answer.
    std::optional<fw::ui::CursoreAttesa> attesa;
    // The wait cursor lasts until the function returns, so it covers the whole ComandoAvanzato
    // call.
    if (catena) attesa.emplace();
    if (ComandoAvanzato) ComandoAvanzato(comando);
}

bool TIBLQueryForm::ButtonEseguiInterrogazioneClick()
{
    // A real run turns clipboard mode off, so EseguiQuery takes a new snapshot and counts the run.
    Motore->Clipboard = false;
    if (TestQueryCollegate && !TestQueryCollegate()) return false;
    // An open history transaction is committed before the query runs.
    if (m_trStorico && m_trStorico->active()) m_trStorico->commit();
    if (!EseguiQuery()) return false;
    SettaFormRisposta();
    if (UnRecordAdApertura) MostraUnRecord(true);
    return true;
}

void TIBLQueryForm::CopiaSqlnelclipboard1Click()
{
    // In clipboard mode the engine only builds the SQL into MemoPerClipboard. Ripristina turns the
    // mode off on every return.
    Motore->Clipboard = true;
    struct Ripristina {
        TIBFQuerForm& m;
        ~Ripristina() { m.Clipboard = false; }
    } ripristina{*Motore};
    if (TestQueryCollegate && !TestQueryCollegate()) return;
    // The engine is called directly rather than through EseguiQuery, so Colonne and Esecuzioni
    // stay as they were.
    if (!Motore->EseguiInterrogazione(LivelloCatena, *TabIntTmp, NomeTabellaPrincipale, *TabRispTmp, Union)) return;
    if (!Dialoghi.MostraMemo || !Dialoghi.MostraMemo(Motore->MemoPerClipboard)) return;
    // The lines are joined with CR LF before being placed on the clipboard.
    QGuiApplication::clipboard()->setText(Motore->MemoPerClipboard.join(QStringLiteral("\r\n")));
    fw::ui::Messages::show(QStringLiteral("Script SQL copiato!"));
}

void TIBLQueryForm::Inseriscisommaconraggruppamentocorrente1Click()
{
    QString campo, titolo;
    if (!Dialoghi.Somma || !Dialoghi.Somma(campo, titolo)) return;
    // The sum is written on the row of the chosen field, which locate makes current; with no such
    // row nothing is written.
    if (!TabIntTmp->locate(QStringLiteral("Nome"), campo)) return;
    // Traced: field IMPORTO with title TOT gives "(Calc (Sum(IMPORTO)) as TOT)".
    scriviCondizione(QStringLiteral("(Calc (Sum(") + campo + QStringLiteral(")) as ") + titolo + QLatin1Char(')'));
}

bool TIBLQueryForm::Successiva1Click()
{
    bool marcatore = false;
    for (const TRigaDefinizione& r : LeggiRighe(*TabIntTmp))
        if (r.Mostra == Mostra::Catena) marcatore = true;
    // Without a chain marker, or with no following query, this command simply runs the query as
    // Esegui does.
    if (!marcatore || !SuccessivaEsiste) return ButtonEseguiInterrogazioneClick();
    if (PassaAQuerySuccessiva) PassaAQuerySuccessiva();
    return false;
}

bool TIBLQueryForm::Precedente1Click()
{
    // At level 0, or with no previous query, this command acts as Chiudi. Otherwise it steps back,
    // asking first, and the form stays open.
    if (LivelloCatena == 0 || !CatenaPresente || !PrecedenteEsiste) return ButtonChiudiClick();
    if (PassaAQueryPrecedente) PassaAQueryPrecedente(true);
    return false;
}
