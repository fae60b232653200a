// The tagged parameter text that tells the print library what to do.
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "reception/Letterali.h"
#include "reception/StOrdC.h"

namespace {

// Puts the value between an opening and a closing tag of the same name, with no escaping:
// segmento("NomeReport", "OrdC") gives "<NomeReport>OrdC</NomeReport>", so a value holding "<"
// goes into the text unchanged.
QString segmento(const QString& tag, const QString& valore)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + valore + QStringLiteral("</") + tag + QLatin1Char('>');
}

// Each action maps to exactly one tag with the value "1"; the empty string after the switch is
// reached only by a value outside the enumeration.
QString tagAzione(TStOrdCForm::TAzione a)
{
    using A = TStOrdCForm::TAzione;
    switch (a) {
    case A::Stampa: return segmento(QStringLiteral("StampaDiretta"), QStringLiteral("1"));
    case A::Anteprima: return segmento(QStringLiteral("AnteprimaDiretta"), QStringLiteral("1"));
    case A::StampaMultiOpz: return segmento(QStringLiteral("StampaMultiOpzDiretta"), QStringLiteral("1"));
    case A::EditaReport: return segmento(QStringLiteral("EditaReportDiretto"), QStringLiteral("1"));
    case A::MailConPdf: return segmento(QStringLiteral("MailConPDFDiretta"), QStringLiteral("1"));
    case A::MailConXls: return segmento(QStringLiteral("MailConXLSDiretta"), QStringLiteral("1"));
    }
    return QString();
}

// Built once at load time, and added by both text builders for the one customisation model they
// check.
const QString Orizzontale = segmento(QStringLiteral("OrientamentoStampa"), QStringLiteral("ORIZZONTALE"));

} // namespace

// "C:\Out\" and "\\srv\share\" count as absolute, while "Out\" is relative and is placed below
// TempDir by SegmentoFileExport.
bool TStOrdCForm::CartellaAssoluta(const QString& Cartella)
{
    // A drive or a network folder; on this platform also a rooted one.
    return Cartella.contains(QLatin1Char(':')) || Cartella.contains(QStringLiteral("\\\\"))
        || Cartella.startsWith(QLatin1Char('/'));
}

QString TStOrdCForm::SegmentoFileExport(const QString& Cartella, const QString& File, bool Assoluta) const
{
    // An absolute folder gives the segment even with an empty file name, in which case it holds
    // just the folder.
    if (Assoluta) return segmento(QStringLiteral("FileExport"), Cartella + File);
    if (File.isEmpty()) return QString();
    // A relative folder joins TempDir directly: TempDir "C:\Tmp\", folder "Out\" and file "Ord1"
    // give "C:\Tmp\Out\Ord1".
    return segmento(QStringLiteral("FileExport"), PTabX->GetV(QStringLiteral("TempDir")) + Cartella + File);
}

QString TStOrdCForm::TestoParametri(TAzione Azione)
{
    // Mail with PDF has its own text, so it never reaches the archive decision below.
    if (Azione == TAzione::MailConPdf) return TestoMailConPdf();

    const QString temp = PTabX->GetV(QStringLiteral("TempDir"));
    const bool largo = PDocF->ModelloPersonalizzazioni == QLatin1String("ZELT2012");
    QString t = QStringLiteral("<DGXForm>");
    t += segmento(QStringLiteral("NomeReport"), NomeReport);
    t += segmento(QStringLiteral("TitoloStampa"), QStringLiteral("Stampa ordine cliente"));
    t += segmento(QStringLiteral("PercorsoTemporaneo"), temp);
    t += segmento(QStringLiteral("NascondiOpzioniPrint"), QStringLiteral("1"));
    // The library finds the heading and line print tables by name: the shared prefix with "_T" or
    // "_R" appended.
    t += segmento(QStringLiteral("TabellaTestate"), NomeTabelleAppoggio + QStringLiteral("_T"));
    t += segmento(QStringLiteral("TabellaRighe"), NomeTabelleAppoggio + QStringLiteral("_R"));
    if (largo) t += Orizzontale;

    // The spreadsheet is exported under the configured PDF file name with ".pdf" removed
    // ("Ord12.pdf" becomes "Ord12"). The folder is given a trailing "\" so the name can be
    // appended directly.
    if (Azione == TAzione::MailConXls) {
        QString file = PTabX->GetV(QStringLiteral("NomeFilePDF"));
        if (file.toUpper().contains(QLatin1String(".PDF"))) file.remove(QStringLiteral(".PDF"), Qt::CaseInsensitive);
        QString cartella = PTabX->GetV(QStringLiteral("PercorsoFilePDF"));
        if (!cartella.endsWith(QLatin1Char('\\'))) cartella += QLatin1Char('\\');
        t += SegmentoFileExport(cartella, file, CartellaAssoluta(cartella));
    }

    t += tagAzione(Azione);

    // Only print, preview and spreadsheet mail ask for the archived PDF. AbilitaGeneraPDF also
    // writes DOCESTERNI rows, so building this text writes to the database.
    if (Azione == TAzione::Stampa || Azione == TAzione::Anteprima || Azione == TAzione::MailConXls) {
        QString percorso;
        // On false, percorso may hold a partly built path, but no archive tag is added.
        if (AbilitaGeneraPDF(percorso)) {
            t += segmento(QStringLiteral("GeneraPDFStorico"), QStringLiteral("1"));
            t += segmento(QStringLiteral("FilePDFStorico"), percorso);
        }
    }
    t += QStringLiteral("</DGXForm>");
    return t;
}

QString TStOrdCForm::TestoMailConPdf()
{
    QString t = QStringLiteral("<DGXForm>");
    t += segmento(QStringLiteral("NomeReport"), NomeReport);
    t += segmento(QStringLiteral("TitoloStampa"), QStringLiteral("Stampa ordine cliente"));

    // MailDef chooses the customer column: an empty value or "Mail principale" uses EMAIL, "Mail
    // fatture" uses MAILFATTURAZIONE and "Mail ordini" uses MAILORDINI. Any other value leaves the
    // address empty.
    QString indirizzo;
    QueryAux3.close();
    QueryAux3.sql().clear();
    QueryAux3.sql().add(QStringLiteral("SELECT B.EMAIL,B.MAILFATTURAZIONE,B.MAILORDINI,CODICECLIENTE"));
    // The LEFT JOIN returns the order row even when no customer matches, so the copy address is
    // still added.
    QueryAux3.sql().add(QStringLiteral("FROM ORDC A LEFT JOIN CLIENTI B ON"));
    QueryAux3.sql().add(QStringLiteral("(A.CODICECLIENTE=B.CODICE)"));
    QueryAux3.sql().add(QStringLiteral("WHERE A.ID=") + Letterale(IDOrdine));
    QueryAux3.open();
    if (!QueryAux3.isEmpty()) {
        const QString mailDef = PTabX->GetV(QStringLiteral("MailDef"));
        QString colonna;
        if (mailDef.isEmpty() || mailDef == QLatin1String("Mail principale")) colonna = QStringLiteral("EMAIL");
        else if (mailDef == QLatin1String("Mail fatture")) colonna = QStringLiteral("MAILFATTURAZIONE");
        else if (mailDef == QLatin1String("Mail ordini")) colonna = QStringLiteral("MAILORDINI");
        if (!colonna.isEmpty()) indirizzo = QueryAux3.fieldByName(colonna)->asString();
        const QString copia = PTabX->GetV(QStringLiteral("MailPerConoscenza"));
        // The copy address is joined with ";": address A and copy B give "A;B", and an empty
        // address gives just "B".
        if (!copia.isEmpty()) indirizzo = indirizzo.isEmpty() ? copia : indirizzo + QLatin1Char(';') + copia;
    }
    QueryAux3.close();

    t += segmento(QStringLiteral("IndirizzoMail"), indirizzo);
    t += segmento(QStringLiteral("OggettoMail"), PTabX->GetV(QStringLiteral("OggettoMail")));
    t += segmento(QStringLiteral("CorpoMail"), PTabX->GetV(QStringLiteral("CorpoMail")));
    t += segmento(QStringLiteral("UsaApplicativoMailDiDefault"), PTabX->GetV(QStringLiteral("AppInvioMail")));
    t += segmento(QStringLiteral("PercorsoTemporaneo"), PTabX->GetV(QStringLiteral("TempDir")));
    t += segmento(QStringLiteral("TabellaTestate"), NomeTabelleAppoggio + QStringLiteral("_T"));
    t += segmento(QStringLiteral("TabellaRighe"), NomeTabelleAppoggio + QStringLiteral("_R"));
    t += segmento(QStringLiteral("TabellaRighe"), NomeTabelleAppoggio);
    if (PDocF->ModelloPersonalizzazioni == QLatin1String("ZELT2012")) t += Orizzontale;

    // Unlike spreadsheet mail, the export segment needs a configured folder, and the file name
    // keeps its extension.
    QString cartella = PTabX->GetV(QStringLiteral("PercorsoFilePDF"));
    if (!cartella.isEmpty()) {
        if (!cartella.endsWith(QLatin1Char('\\'))) cartella += QLatin1Char('\\');
        t += SegmentoFileExport(cartella, PTabX->GetV(QStringLiteral("NomeFilePDF")), CartellaAssoluta(cartella));
    }

    // The order's attachment list ("FileExportArray") comes from the
    // attachments form, which this program does not have yet.

    t += segmento(QStringLiteral("TabXInizializzato"), QStringLiteral("1"));
    t += tagAzione(TAzione::MailConPdf);
    t += QStringLiteral("</DGXForm>");
    return t;
}
