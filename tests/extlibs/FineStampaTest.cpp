// How a print from a preview ends: whole when every page was drawn, and no
// file at all when "Annulla" stopped it part-way, never a shorter document
// that looks like the whole print.
#include "FineStampa.h"
#include "TestDb.h"
#include "TestoPdf.h"
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* nome;
    bool annullata;
    bool fileRimane;
};

TEST(FineStampa, StoppedPrintToFileLeavesNoFileWholeOneStays)
{
    testsupport::ensureApp();
    testsupport::TempFolder tmp;
    const Caso casi[] = {
        {"intera", false, true},
        {"annullata", true, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = tmp.file(QString::fromLatin1(c.nome) + QStringLiteral(".pdf"));
        {
            QPrinter stampante(QPrinter::HighResolution);
            stampante.setOutputFormat(QPrinter::PdfFormat);
            stampante.setOutputFileName(file);
            QPainter p;
            ASSERT_TRUE(p.begin(&stampante));
            // Three of ten pages drawn when "Annulla" comes.
            for (int i = 1; i <= 3; ++i) {
                if (i > 1) stampante.newPage();
                p.drawText(QPointF(100, 100), QStringLiteral("Pagina %1").arg(i));
            }
            fineStampa(p, stampante, c.annullata);
            EXPECT_FALSE(p.isActive());
        }
        EXPECT_EQ(QFile::exists(file), c.fileRimane);
        if (c.fileRimane) {
            const auto pagine = testsupport::pagineTestoPdf(file);
            ASSERT_EQ(pagine.size(), 3);
            EXPECT_EQ(pagine[2].join(QLatin1Char(' ')).trimmed(), QStringLiteral("Pagina 3"));
        }
    }
}

} // namespace
