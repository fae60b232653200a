#pragma once
// The attachments form over the demo company: three base folders (one of
// them with an own path of user 1, one nested in another), helpers that add
// lines through the form and read back what is committed.
#include "StOrdCFixture.h"
#include "reception/Allegati.h"

namespace allegati {

struct AllegatiFixture : stordc::StOrdCFixture {
    void SetUp() override
    {
        StOrdCFixture::SetUp();
        scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '\\\\srv\\Archivio')"));
        scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (2, 'D:\\Doc')"));
        scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (3, 'D:\\Doc\\Clienti')"));
        scrivi(QStringLiteral("INSERT INTO PERCORSIUTENTI (IDPERCORSO, IDUTENTE, PERCORSO) VALUES (1, 1, 'Z:\\Archivio')"));
        scrivi(QStringLiteral("INSERT INTO PERCORSIUTENTI (IDPERCORSO, IDUTENTE, PERCORSO) VALUES (2, 2, 'Y:\\Doc')"));
    }

    // A statement committed at once from the second attachment.
    void scrivi(const QString& sql)
    {
        fw::Transaction tr(altro.get());
        {
            fw::Query q(altro.get(), &tr);
            q.sql().add(sql);
            q.execSQL();
        }
        tr.commit();
    }

    // Two files: 10 under base folder 1 (which user 1 sees under his own
    // path), 11 under base folder 2.
    void dueFile()
    {
        scrivi(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (10, 1, 'Ordini', 'disegno.dwg', 1)"));
        scrivi(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (11, 2, 'Schede', 'scheda.pdf', 1)"));
    }
    // A link row written directly (file 0: none); empty texts are NULL.
    void collega(int id, int file, int riga, const QString& tipo, int rif, const QString& descrizione = QString(),
                 const QString& cliente = QString(), const QString& fornitore = QString(), const QString& nota = QString())
    {
        auto t = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\''); };
        scrivi(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO, "
                              "DESCRIZIONE, CODICECLIENTE, CODICEFORNITORE, NOTE) VALUES (%1, %2, %3, '%4', %5, %6, %7, %8, %9)")
                   .arg(id)
                   .arg(file ? QString::number(file) : QStringLiteral("NULL"))
                   .arg(riga)
                   .arg(tipo)
                   .arg(rif)
                   .arg(t(descrizione), t(cliente), t(fornitore), t(nota)));
    }

    // The form for order 1 as the attachments of an order are managed.
    std::unique_ptr<TAllegatiForm> creaAllegati(const QString& descrizione = QStringLiteral("Ordine 0001/W"))
    {
        auto f = std::make_unique<TAllegatiForm>(nullptr, tabX.get());
        f->ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C002"), QString(), descrizione);
        return f;
    }

    // A new line through the form: Nuovo, the file and the note, Memorizza.
    static void aggiungi(TAllegatiForm& f, const QString& file, const QString& note = QString())
    {
        f.ButtonNuovoClick();
        f.EditNomeFile = file;
        f.MemoNote = note;
        f.ButtonMemorizzaClick();
    }
    // The current line edited and saved again.
    static void modifica(TAllegatiForm& f, const QString& file, const QString& note)
    {
        f.ButtonEditaClick();
        f.EditNomeFile = file;
        f.MemoNote = note;
        f.ButtonMemorizzaClick();
    }
    static void vaiARiga(TAllegatiForm& f, int riga)
    {
        ASSERT_TRUE(f.TableAllegati.locate(QStringLiteral("NRIGA"), riga));
    }

    // Committed file rows: base, partial folder, name, kind, operator.
    QStringList documenti()
    {
        return committed(QStringLiteral("SELECT PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO, OPERATOREINSERIMENTO "
                                        "FROM DOCESTERNI ORDER BY NOMEFILE, ID"));
    }
    // Committed links: line, file name, kind, customer, supplier, record, description, note.
    QStringList collegamenti()
    {
        return committed(QStringLiteral(
            "SELECT B.NRIGA, D.NOMEFILE, B.TIPOCOLLEGAMENTO, B.CODICECLIENTE, B.CODICEFORNITORE, B.RIFCOLLEGAMENTO, "
            "B.DESCRIZIONE, B.NOTE FROM DOCESTERNICOLL B LEFT JOIN DOCESTERNI D ON D.ID=B.IDDOCESTERNO "
            "ORDER BY B.TIPOCOLLEGAMENTO, B.RIFCOLLEGAMENTO, B.NRIGA"));
    }
    // The list as the form shows it: line, description, file, user's file.
    static QStringList lista(TAllegatiForm& f)
    {
        QStringList out;
        fw::DataSet& l = f.TableAllegati;
        const fw::Bookmark b = l.bookmark();
        for (l.first(); !l.eof(); l.next()) {
            QStringList c;
            for (const char* n : {"NRIGA", "DESCRIZIONE", "FILE", "FILEUTENTE"}) {
                fw::Field* x = l.fieldByName(QString::fromLatin1(n));
                c << (x->isNull() ? QStringLiteral("<NULL>") : x->asString());
            }
            out << c.join(QLatin1Char('|'));
        }
        if (!b.isNull()) l.gotoBookmark(b);
        return out;
    }
};

} // namespace allegati
