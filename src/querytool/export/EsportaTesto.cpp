/*
 * Writes a query answer to a text file and turns rich-text memos into plain text.
 * EsportaRispostaTesto picks the columns, builds a heading line and then one line per record in a
 * string buffer, and sends that buffer to a QSaveFile in Windows-1252 whenever it grows past about
 * a million characters. The target file is replaced only by the final commit, so a failure or a
 * stop leaves the old file in place. Records come from the forward cursor that LetturaInAvanti
 * returns, if any; otherwise the dataset itself is walked with its controls disabled and is put
 * back on its first record at the end. Memo text can pass through EsportaRTFInChiaro, a single
 * pass over the characters that keeps a stack of per-group states.
 */
#include "EsportaTesto.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "foundation/QyxClass.h"
#include "querytool/engine/IBFquer.h"
#include "fw/data/DataSet.h"
#include "fw/data/Field.h"
#include "fw/db/Query.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QSaveFile>
#include <QScopeGuard>

namespace {

// Groups whose content is never text: font and colour tables, styles,
// document information, pictures and every "\*" destination.
bool gruppoDaSaltare(const QString& parola)
{
    // A name matches only when it is the first control word of its group (see its caller), so
    // "{\fonttbl{\f0 Arial;}}" is dropped whole, while "\info" met later inside a group is not.
    static const QStringList nomi{QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
                                  QStringLiteral("info"), QStringLiteral("pict"), QStringLiteral("header"),
                                  QStringLiteral("footer"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
                                  QStringLiteral("rsidtbl"), QStringLiteral("generator"), QStringLiteral("xmlnstbl")};
    return nomi.contains(parola);
}


} // namespace

QString EsportaRTFInChiaro(const QString& originale)
{
    QString rtf = originale;
    // The acute accent U+00B4 becomes an apostrophe even in text that is not rich text, which is
    // returned after this replacement.
    rtf.replace(QChar(0x00B4), QLatin1Char('\''));
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf"))) return rtf;

    QString out;
    struct Stato { bool salta = false; int uc = 1; };
    // The root state is never popped (an extra "}" leaves the stack alone), so pila.last() always
    // exists.
    QList<Stato> pila{Stato{}};
    int daSaltare = 0;                    // fallback characters after \uN
    bool inizioGruppo = false;
    const qsizetype n = rtf.size();
    // A pending fallback character is used up even inside a skipped group, because the count drops
    // before salta is checked.
    auto emetti = [&](const QString& s) {
        if (daSaltare > 0) { --daSaltare; return; }
        if (!pila.last().salta) out += s;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            // A new group inherits its parent's state, so groups nested inside a skipped
            // destination are skipped too.
            pila.append(pila.last());
            inizioGruppo = true;
            daSaltare = 0;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (pila.size() > 1) pila.removeLast();
            inizioGruppo = false;
            daSaltare = 0;
            continue;
        }
        // True only for the first token after "{": in "{\fonttbl ...}", fonttbl is first, while in
        // "{\b\fonttbl}" it is not.
        const bool primoDelGruppo = inizioGruppo;
        inizioGruppo = false;
        // Raw line breaks in the source are layout only; text breaks come from \par and \line.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
        if (c != QLatin1Char('\\')) {
            emetti(QString(c));
            continue;
        }
        // A backslash as the last character ends the scan.
        if (i + 1 >= n) break;
        const QChar d = rtf.at(i + 1);
        if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
            emetti(QString(d));
            ++i;
            continue;
        }
        if (d == QLatin1Char('\'')) {
            bool ok = false;
            // Two hex digits form one Windows-1252 byte: "\'e8" gives byte 0xE8, "è". The quote
            // and both digits are skipped even when they are not valid hex.
            const int v = rtf.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) emetti(fw::fromWin1252(QByteArray(1, char(v))));
            i += 3;
            continue;
        }
        if (d == QLatin1Char('*')) {
            pila.last().salta = true;
            ++i;
            continue;
        }
        // Of the control symbols, only \~ yields a blank; the rest are dropped.
        if (!d.isLetter()) {               // control symbols such as \~ \- \_
            if (d == QLatin1Char('~')) emetti(QStringLiteral(" "));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && rtf.at(j).isLetter()) ++j;
        const QString parola = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
            ++k;
            while (k < n && rtf.at(k).isDigit()) ++k;
        }
        const QString numero = rtf.mid(j, k - j);
        if (k < n && rtf.at(k) == QLatin1Char(' ')) ++k;   // the delimiting blank belongs to the word
        i = k - 1;

        if (primoDelGruppo && gruppoDaSaltare(parola)) pila.last().salta = true;
        else if (parola == QLatin1String("par") || parola == QLatin1String("line")) emetti(QStringLiteral("\r\n"));
        else if (parola == QLatin1String("tab")) emetti(QStringLiteral("\t"));
        else if (parola == QLatin1String("uc")) pila.last().uc = numero.toInt();
        else if (parola == QLatin1String("u")) {
            int v = numero.toInt();
            if (v < 0) v += 65536;
            emetti(QString(QChar(char16_t(v))));
            daSaltare = pila.last().uc;
        }
    }
    return out;
}

bool EsportaRispostaTesto(fw::DataSet& risposta, const QString& nomeFile, const OpzioniEsportaTesto& o, QString* errore,
                          bool* annullata)
{
    if (annullata) *annullata = false;
    QList<fw::Field*> campi;
    QList<int> larghezze;
    // With no columns given, each visible field is used, with a width of at least its label's
    // length: a field 5 wide labelled "Descrizione" gets 11. Given columns are added after it, and
    // any index out of range is skipped.
    if (o.colonne.isEmpty()) {
        for (int i = 0; i < risposta.fieldCount(); ++i) {
            fw::Field* f = risposta.field(i);
            if (!f->visible) continue;
            campi << f;
            larghezze << std::max<int>(f->displayWidth, int(f->displayLabel().size()));
        }
    }
    for (const auto& [indice, larghezza] : o.colonne) {
        if (indice < 0 || indice >= risposta.fieldCount()) continue;
        fw::Field* f = risposta.field(indice);
        campi << f;
        larghezze << std::max<int>(larghezza, int(f->displayLabel().size()));
    }
    // Fixed width pads to the width without cutting longer text; otherwise only trailing text is
    // trimmed by TrimDestro.
    auto cella = [&](QString testo, int larghezza) {
        return o.lunghezzaFissa ? testo.leftJustified(larghezza, QLatin1Char(' ')) : TrimDestro(testo);
    };

    QSaveFile file(fw::platform::toLocalPath(nomeFile));
    if (!file.open(QIODevice::WriteOnly)) {
        // A folder missing or in the way is said as such, as for the other exports.
        if (errore) {
            *errore = fw::platform::motivoScrittura(fw::platform::toLocalPath(nomeFile));
            // If no reason is found from the path, the file's own error text is used.
            if (errore->isEmpty()) *errore = fw::platform::motivoFile(file);
        }
        return false;
    }
    QString righe;
    // The heading uses field names cut to the column width, with a separator after every column,
    // the last one included: "CODICE;NOME;" then CR LF.
    for (qsizetype c = 0; c < campi.size(); ++c)
        righe += cella(campi[c]->fieldName().left(larghezze[c]), larghezze[c]) + o.separatore;
    righe += QStringLiteral("\r\n");

    // An answer not read whole is read again forward on a cursor of its own:
    // the grid's dataset is neither moved nor filled, and only the row being
    // written is in memory. One read whole is walked where it is.
    fw::ui::Avanzamento avanzamento(QStringLiteral("Esportazione in corso..."), std::max<qint64>(ContaRighe(risposta), 0));
    const std::unique_ptr<fw::Query> avanti = LetturaInAvanti(risposta);
    fw::DataSet& fonte = avanti ? static_cast<fw::DataSet&>(*avanti) : risposta;
    QList<const fw::Field*> valori;
    // Types and indexes come from the grid's fields, but values are read from the matching field
    // of the dataset actually walked.
    for (const fw::Field* f : campi) valori << fonte.field(f->index());
    if (!avanti) risposta.disableControls();
    // Runs on every return, a stop included, and rewinds the walked grid to its first record.
    const auto ripristina = qScopeGuard([&] {
        if (avanti) return;
        risposta.first();
        risposta.enableControls();
    });
    bool ok = true;
    qint64 fatti = 0;
    for (fonte.first(); !fonte.eof(); fonte.next()) {
        if (!avanzamento.passo(fatti++)) {
            // Stopped: the file is left as it was.
            file.cancelWriting();
            if (annullata) *annullata = true;
            return false;
        }
        for (qsizetype c = 0; c < campi.size(); ++c) {
            const fw::Field* f = campi[c];
            const fw::Field* v = valori[c];
            const int w = larghezze[c];
            const int gruppo = o.raggruppamento ? o.raggruppamento(f->index()) : 0;
            QString testo;
            // Float fields grouped 1 or 2 are written right-aligned to the column width.
            if (fw::isFloatType(f->dataType()) && (gruppo == 1 || gruppo == 2)) {
                // The figure the answer view shows, from the value's own digits.
                testo = AllineaDestra(TIBFQuerForm::TestoCifre(*f, v->value(), gruppo), w);
            } else if (f->isBlob() && o.memoEstesi) {
                testo = o.rtfInChiaro ? EsportaRTFInChiaro(v->asString()) : v->asString();
                // Whole memos are not cut to the width, and semicolons become commas whatever
                // separator was chosen.
                testo.replace(QLatin1Char(';'), QLatin1Char(','));
            } else {
                testo = SostituisciACapo(v->asString().left(w));
            }
            righe += cella(testo, w) + o.separatore;
        }
        righe += QStringLiteral("\r\n");
        // The buffer goes to the file once it passes 1,048,576 characters. A short write stops the
        // loop, and ok then prevents any further writing.
        if (righe.size() > (1 << 20)) {
            const QByteArray b = fw::toWin1252(righe);
            ok = file.write(b) == b.size();
            righe.clear();
            if (!ok) break;
        }
    }
    const QByteArray b = fw::toWin1252(righe);
    // Each step runs only if the ones before it succeeded; without commit, the QSaveFile discards
    // its temporary file and the old file stays.
    ok = ok && file.write(b) == b.size() && file.flush() && file.commit();
    if (!ok && errore) *errore = fw::platform::motivoFile(file);
    return ok;
}
