// Print library: prints, previews and archives a customer order, told what
// to do by a tagged parameter text.
//
// Exports (32-bit ints, zero-terminated Windows-1252 texts):
//   int  ShowStCb11UniFormD(int utente, int riservato, const char* parametri)
//        1 when done, 0 when it failed (the reason is in the journal).
//   void ShowStCb11FormD(void** dataset, void** tabx)
//   void ShowStCb11MemFormD(void** dataset, void** tabx)
//        print of a dataset: only recorded.
//
// ShowStCb11UniFormD finds the company database as every library of the
// business system does (the user database "user/user.fdb" in the folder this
// library lies in, the user's company, that company's parameter "Archivio"),
// reads the print tables named by "TabellaTestate" and "TabellaRighe"
// through an attachment of its own, detached before it returns, and renders
// the order:
//   - "GeneraPDFStorico" 1: the PDF at "FilePDFStorico" ("\" taken as "/");
//   - "StampaDiretta" 1: on the default printer of the profile (section
//     "windows", key "device" of "win.ini" beside the program: "name,driver,
//     port"); a printer whose port is "FILE:" prints to a new PDF in the
//     folder "StCbSpool" beside the program, any other to the installed
//     printer of that name (no name: the system default);
//   - "AnteprimaDiretta", "StampaMultiOpzDiretta": shown with Qt's print
//     preview / print dialog where a real display is present, else recorded;
//   - "EditaReportDiretto": an editor of the layout file "NomeReport";
//   The layout file "NomeReport" holds the order print's fixed texts (see
//   testoLayout in StCb.h); it is written with the built-in texts when it
//   does not exist yet and read at every print, so an edit shows in the
//   next one.
//   - "MailConPDFDiretta": the order's PDF at "FileExport" (".pdf" added when
//     missing), or in "PercorsoTemporaneo" without it, handed with the
//     recipients of "IndirizzoMail", "OggettoMail", "CorpoMail" and the files
//     of "FileExportArray" (";" between them) to the desktop's mail program;
//   - "MailConXLSDiretta": the order as a workbook at "FileExport" + ".xlsx",
//     handed to the mail program the same way.
//   Where there is no mail program, a message tells where the file is.
//
// Journal: every call appends one line to "StCbJournal.txt" beside the
// program, UTF-8, fields separated by TAB, each "key=value", in this order:
//   ora        call time, yyyy-MM-ddThh:mm:ss.zzz
//   funzione   the export called
//   utente     user number (empty for the dataset exports)
//   azione     Stampa, Anteprima, StampaMultiOpz, EditaReport, MailConPDF,
//              MailConXLS, or empty when the text asks for none
//   esito      1 done, 0 failed
//   stampante  the profile entry used by a direct print
//   spool      PDF written to the spool folder
//   archivio   PDF written at FilePDFStorico
//   pagine     pages rendered by the last rendering
//   righe      order lines read
//   errore     why it failed
//   file       the file a report edit, a mail or a spreadsheet was about
//   posta      1 handed to the mail program, 0 not (mail actions only)
//   messaggio  the message shown to the person
//   testo      the parameter text as received
// In values "\" is written "\\", TAB "\t", LF "\n" and CR "\r".
// A test can hold a call after its rendering (ORDINIWEB_PAUSA=StCb, see
// Traccia.h).
#include "StCb.h"
#include "../Traccia.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Profile.h"
#include "fw/platform/Shell.h"
#include "fw/ui/Messages.h"
#include "fw/platform/Win1252.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdint>

namespace {

struct Voce {
    QString funzione, utente, azione, esito = QStringLiteral("0"), stampante, spool, archivio, pagine, righe, errore,
        file, posta, messaggio, testo;
};

QString escape(const QString& v)
{
    QString s;
    s.reserve(v.size());
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': s += QStringLiteral("\\\\"); break;
        case '\t': s += QStringLiteral("\\t"); break;
        case '\n': s += QStringLiteral("\\n"); break;
        case '\r': s += QStringLiteral("\\r"); break;
        default: s += c;
        }
    }
    return s;
}

void scriviJournal(const Voce& v)
{
    const QList<QPair<const char*, QString>> campi = {
        {"ora", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))},
        {"funzione", v.funzione}, {"utente", v.utente}, {"azione", v.azione}, {"esito", v.esito},
        {"stampante", v.stampante}, {"spool", v.spool}, {"archivio", v.archivio}, {"pagine", v.pagine},
        {"righe", v.righe}, {"errore", v.errore}, {"file", v.file}, {"posta", v.posta},
        {"messaggio", v.messaggio}, {"testo", v.testo},
    };
    QStringList parti;
    for (const auto& c : campi) parti << QString::fromLatin1(c.first) + QLatin1Char('=') + escape(c.second);
    QFile f(stcb::cartellaLibreria() + QStringLiteral("/StCbJournal.txt"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((parti.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

QString azione(const stcb::Parametri& p)
{
    if (p.flag(QStringLiteral("StampaDiretta"))) return QStringLiteral("Stampa");
    if (p.flag(QStringLiteral("AnteprimaDiretta"))) return QStringLiteral("Anteprima");
    if (p.flag(QStringLiteral("StampaMultiOpzDiretta"))) return QStringLiteral("StampaMultiOpz");
    if (p.flag(QStringLiteral("EditaReportDiretto"))) return QStringLiteral("EditaReport");
    if (p.flag(QStringLiteral("MailConPDFDiretta"))) return QStringLiteral("MailConPDF");
    if (p.flag(QStringLiteral("MailConXLSDiretta"))) return QStringLiteral("MailConXLS");
    return QString();
}

// A file path given in Windows form, as found on disk with the letter case
// ignored: the existing file, or the name inside its existing folder.
QString fileLocale(const QString& percorso)
{
    const QString grezzo = fw::platform::toLocalPath(percorso);
    if (grezzo.isEmpty()) return grezzo;
    const QString trovato = fw::platform::findCaseInsensitive(grezzo);
    if (QFileInfo::exists(trovato)) return trovato;
    const QFileInfo fi(grezzo);
    return fw::platform::findCaseInsensitive(fi.path()) + QLatin1Char('/') + fi.fileName();
}

// A new file in the spool folder for one printed copy.
QString fileSpool(const QString& tabellaTestate)
{
    const QString cartella = stcb::cartellaLibreria() + QStringLiteral("/StCbSpool");
    QDir().mkpath(cartella);
    QString base = tabellaTestate;
    if (base.endsWith(QLatin1String("_T"))) base.chop(2);
    if (base.isEmpty()) base = QStringLiteral("stampa");
    for (int k = 1;; ++k) {
        const QString f = cartella + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(k) + QStringLiteral(".pdf");
        if (!QFileInfo::exists(f)) return f;
    }
}

// The order's PDF for a mail: at the export file when the text names one,
// else in the temporary folder under the order's number.
QString filePdfMail(const stcb::Parametri& p, const stcb::Ordine& ordine)
{
    QString file = fileLocale(p.valore(QStringLiteral("FileExport")));
    if (!file.isEmpty()) {
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
        return file;
    }
    QString cartella = fileLocale(p.valore(QStringLiteral("PercorsoTemporaneo")));
    if (cartella.isEmpty()) cartella = QDir::tempPath();
    QDir().mkpath(cartella);
    QString numero = ordine.testate.isEmpty() ? QString() : ordine.testate.first().value(QStringLiteral("NDOCUMENTO"));
    for (QChar& c : numero)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return QDir(cartella).filePath(QStringLiteral("Ordine_") + (numero.isEmpty() ? QStringLiteral("cliente") : numero)
                                   + QStringLiteral(".pdf"));
}

// The written file, with the recipients and the other attachments of the
// text, to the desktop's mail program; without one the person is told where
// the file is.
void consegnaPosta(const stcb::Parametri& p, const QString& file, Voce& v)
{
    fw::platform::Shell::Mail mail;
    for (const QString& a : p.valore(QStringLiteral("IndirizzoMail")).split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!a.trimmed().isEmpty()) mail.to << a.trimmed();
    mail.subject = p.valore(QStringLiteral("OggettoMail"));
    mail.body = p.valore(QStringLiteral("CorpoMail"));
    mail.attachments << file;
    for (const QString& a : p.valore(QStringLiteral("FileExportArray")).split(QLatin1Char(';')))
        if (!a.trimmed().isEmpty()) mail.attachments << fileLocale(a.trimmed());
    v.file = file;
    const bool consegnata = fw::platform::Shell::email(mail);
    v.posta = consegnata ? QStringLiteral("1") : QStringLiteral("0");
    if (!consegnata) {
        v.messaggio = QStringLiteral("Nessun programma di posta disponibile. Il file è stato scritto in:\n")
            + QDir::toNativeSeparators(file);
        fw::ui::Messages::information(v.messaggio);
    }
}

bool esegui(int32_t utente, const char* testoC, Voce& v)
{
    v.testo = testoC ? fw::fromWin1252(testoC, int(qstrlen(testoC))) : QString();
    const stcb::Parametri p = stcb::analizza(v.testo);
    if (!p.valido) {
        v.errore = QStringLiteral("testo dei parametri non valido");
        return false;
    }
    v.azione = azione(p);
    const bool archivia = p.flag(QStringLiteral("GeneraPDFStorico"));
    // The order's layout file holds the print's fixed texts: written with
    // the built-in ones on first use, read again at every print.
    const QString layout = fileLocale(p.valore(QStringLiteral("NomeReport")));
    const QString titolo = p.valore(QStringLiteral("TitoloStampa"));
    if (v.azione == QLatin1String("EditaReport")) {
        v.file = layout;
        stcb::preparaLayout(layout, titolo);
        bool salvato = false;
        return stcb::modificaReport(v.file, stcb::testoLayout(titolo), salvato, v.errore);
    }
    const bool serveOrdine = archivia || !v.azione.isEmpty();
    if (!serveOrdine) return true;

    stcb::Ordine ordine;
    ordine.titolo = titolo;
    stcb::preparaLayout(layout, titolo);
    stcb::leggiLayout(layout, ordine);
    ordine.orizzontale = p.valore(QStringLiteral("OrientamentoStampa")) == QLatin1String("ORIZZONTALE");
    if (!stcb::leggiOrdine(utente, p.valore(QStringLiteral("TabellaTestate")), p.valore(QStringLiteral("TabellaRighe")),
                           ordine, v.errore))
        return false;
    v.righe = QString::number(ordine.righe.size());

    int pagine = 0;
    if (archivia) {
        const QString file = fileLocale(p.valore(QStringLiteral("FilePDFStorico")));
        if (file.isEmpty()) {
            v.errore = QStringLiteral("FilePDFStorico mancante");
            return false;
        }
        if (!stcb::scriviPdf(file, ordine, pagine, v.errore)) return false;
        v.archivio = file;
        v.pagine = QString::number(pagine);
    }

    if (v.azione == QLatin1String("Stampa")) {
        v.stampante = fw::platform::Profile::getProfileString(QStringLiteral("windows"), QStringLiteral("device"));
        const QStringList parti = v.stampante.split(QLatin1Char(','));
        const QString nome = parti.value(0);
        const QString porta = parti.value(2);
        if (porta.compare(QLatin1String("FILE:"), Qt::CaseInsensitive) == 0) {
            const QString file = fileSpool(p.valore(QStringLiteral("TabellaTestate")));
            if (!stcb::scriviPdf(file, ordine, pagine, v.errore)) return false;
            v.spool = file;
        } else if (!stcb::stampaSuStampante(nome, ordine, pagine, v.errore)) {
            return false;
        }
        v.pagine = QString::number(pagine);
    } else if (v.azione == QLatin1String("Anteprima")) {
        if (stcb::schermoReale()) stcb::anteprima(ordine);
    } else if (v.azione == QLatin1String("StampaMultiOpz")) {
        if (stcb::schermoReale()) {
            if (!stcb::stampaConOpzioni(ordine, pagine, v.errore)) return false;
            v.pagine = QString::number(pagine);
        }
    } else if (v.azione == QLatin1String("MailConPDF")) {
        const QString file = filePdfMail(p, ordine);
        if (!stcb::scriviPdf(file, ordine, pagine, v.errore)) return false;
        v.pagine = QString::number(pagine);
        consegnaPosta(p, file, v);
    } else if (v.azione == QLatin1String("MailConXLS")) {
        const QString export_ = fileLocale(p.valore(QStringLiteral("FileExport")));
        if (export_.isEmpty()) {
            v.errore = QStringLiteral("FileExport mancante");
            return false;
        }
        const QString file = export_ + QStringLiteral(".xlsx");
        if (!stcb::scriviXlsx(file, ordine, v.errore)) return false;
        consegnaPosta(p, file, v);
    }
    return true;
}

void registraDataset(const char* funzione, void** dataset, void** tabx)
{
    Voce v;
    v.funzione = QString::fromLatin1(funzione);
    v.esito = dataset && *dataset && tabx && *tabx ? QStringLiteral("1") : QStringLiteral("0");
    if (v.esito == QLatin1String("0")) v.errore = QStringLiteral("dataset o parametri mancanti");
    scriviJournal(v);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ShowStCb11UniFormD(int32_t utente, int32_t riservato, const char* parametri)
{
    try {
        // This library's own view of the program folder (profile, spool).
        fw::platform::setProgramFolder(stcb::cartellaLibreria());
        Voce v;
        v.funzione = QStringLiteral("ShowStCb11UniFormD");
        v.utente = QString::number(utente);
        bool ok = false;
        try {
            ok = esegui(utente, parametri, v);
            traccia::pausa("StCb");   // printed, not yet answered
        } catch (const std::exception& e) {
            v.errore = QString::fromLocal8Bit(e.what());
        } catch (...) {
            v.errore = QStringLiteral("errore inatteso");
        }
        v.esito = ok ? QStringLiteral("1") : QStringLiteral("0");
        scriviJournal(v);
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) void ShowStCb11FormD(void** dataset, void** tabx)
{
    try {
        registraDataset("ShowStCb11FormD", dataset, tabx);
    } catch (...) {
    }
}

__attribute__((visibility("default"))) void ShowStCb11MemFormD(void** dataset, void** tabx)
{
    try {
        registraDataset("ShowStCb11MemFormD", dataset, tabx);
    } catch (...) {
    }
}

} // extern "C"
