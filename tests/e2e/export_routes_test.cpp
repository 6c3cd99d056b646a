#include <tiffio.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "editor/main_screen_view_controller.h"
#include "editor/shared_copy.h"
#include "imaging/image_file_service.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

// Every route that writes an edited photo, in each format it writes, from a
// photo stored sideways (orientation 6) with a camera's metadata: what a
// viewer shows is upright, the metadata and the resolution stay wherever the
// format holds them, and TIFFs are LZW-compressed. The written files are read
// back with Qt's readers, Exiv2 and libtiff, not with the program's own.
namespace {

// Upright the photo is portrait, with a bright block in its top left corner:
// a turn the wrong way or a mirror moves the block.
constexpr int kUprightWidth = 96, kUprightHeight = 128;

cv::Mat uprightPicture() {
    cv::Mat bgr(kUprightHeight, kUprightWidth, CV_8UC3, cv::Scalar(60, 50, 40));
    bgr(cv::Rect(0, 0, kUprightWidth / 2, kUprightHeight / 2)).setTo(cv::Scalar(235, 235, 235));
    return bgr;
}

// Stored sideways where the format holds an orientation (a viewer turns it
// clockwise by orientation 6); BMP and GIF hold none, so they store it upright.
bool holdsMetadata(const QString& format) { return format == "jpg" || format == "png" || format == "tif"; }

std::string sourceBytes(const QString& format) {
    cv::Mat stored = uprightPicture();
    if (holdsMetadata(format)) cv::rotate(stored, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    return fixtures::photoWithRichMetadata(stored, holdsMetadata(format) ? 6 : 1, format.toStdString());
}

enum class Route { Cli, EditorExport, SharedCopy, EditBeside, EditInOut, EditInPlace };

struct RouteRow {
    const char* name;
    Route route;
    QStringList formats;
};

const QStringList kFormats = {"jpg", "png", "tif", "bmp", "gif"};

// tonavex-edit PHOTO renders a TIFF only: the other formats are its IN OUT route.
const RouteRow kRoutes[] = {
    {"cli", Route::Cli, kFormats},
    {"editor-export", Route::EditorExport, kFormats},
    {"shared-copy", Route::SharedCopy, kFormats},
    {"edit-beside", Route::EditBeside, {"tif"}},
    {"edit-in-out", Route::EditInOut, kFormats},
    {"edit-in-place", Route::EditInPlace, kFormats},
};

// The sharing copy and the in-place edit keep the photo's format: each format
// has a source of its own. The other routes start from the JPEG.
QString sourceFormatFor(Route route, const QString& format) {
    return route == Route::SharedCopy || route == Route::EditInPlace ? format : QStringLiteral("jpg");
}

struct Run {
    QString output;  // empty when the route failed
    QString failure;
};

Run runProgram(const QString& program, const QStringList& arguments, const QString& output) {
    QProcess process;
    process.start(program, arguments);
    // Only a guard against a hang: a loaded machine may take its time.
    if (!process.waitForFinished(600000)) return {{}, program + " did not finish"};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(' '), QString::fromLocal8Bit(process.readAllStandardError()))};
    return {output, {}};
}

template <typename Key, typename Data>
std::string valueOf(const Data& data, const char* key) {
    const auto found = data.findKey(Key(key));
    return found == data.end() ? std::string() : found->toString();
}

struct Exiv2File {
    std::unique_ptr<Exiv2::Image> image;

    explicit Exiv2File(const QString& path) : image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString())) {
        image->readMetadata();
    }
    std::string exif(const char* key) const { return valueOf<Exiv2::ExifKey>(image->exifData(), key); }
    std::string iptc(const char* key) const { return valueOf<Exiv2::IptcKey>(image->iptcData(), key); }
    std::string xmp(const char* key) const { return valueOf<Exiv2::XmpKey>(image->xmpData(), key); }
};

// Mean grey of each quarter of a picture: top left, top right, bottom left, bottom right.
std::array<double, 4> quarterMeans(const QImage& shown) {
    const QImage grey = shown.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat pixels(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()), size_t(grey.bytesPerLine()));
    const int w = pixels.cols / 2, h = pixels.rows / 2;
    return {cv::mean(pixels(cv::Rect(0, 0, w, h)))[0], cv::mean(pixels(cv::Rect(w, 0, w, h)))[0],
            cv::mean(pixels(cv::Rect(0, h, w, h)))[0], cv::mean(pixels(cv::Rect(w, h, w, h)))[0]};
}

}  // namespace

class ExportRoutesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work_;
    EditingState state_;
    std::unique_ptr<UserDefaults> ownedDefaults_;
    std::unique_ptr<MainScreenViewController> editor_;

    QString writeSource(const QString& folder, const QString& format) {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("harbour.") + format);
        fixtures::writeFile(QFile::encodeName(path).toStdString(), sourceBytes(format));
        return path;
    }

    // One editor for every export: its first export runs the enhancement,
    // the others write the same result again, each through the export's own path.
    MainScreenViewController& editor() {
        if (!editor_) {
            ownedDefaults_ = std::make_unique<UserDefaults>(work_.filePath("Tonavex.cbor"));
            editor_ = std::make_unique<MainScreenViewController>(state_, *ownedDefaults_);
            editor_->resize(1400, 900);
            editor_->show();
            editor_->updateSelectedImageToBeFilteredWithPath(writeSource(work_.filePath("editor"), "jpg"));
        }
        return *editor_;
    }

    Run exportFromEditor(const QString& output) {
        MainScreenViewController& ed = editor();
        if (!QTest::qWaitFor([&] { return ed.isIdleWithPreview(); }, 600000)) return {{}, "the editor never became idle"};
        ed.exportToPath(output, 0.9);
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(output) && ed.isIdleWithPreview(); }, 600000))
            return {{}, "the export wrote nothing"};
        return {output, {}};
    }

    static Run shareCopy(const QString& source) {
        const Result<QString> copy = writeSharedCopy(ImageFileService::load(source),
                                                     {QFileInfo(source).fileName(), ImageFileService::properties(source)});
        return copy ? Run{*copy, {}} : Run{{}, copy.reason()};
    }

    Run produce(Route route, const QString& format, const QString& folder) {
        const QString source = writeSource(folder, sourceFormatFor(route, format));
        const QString output = QDir(folder).filePath(QStringLiteral("result.") + format);
        switch (route) {
        case Route::Cli: return runProgram(TONAVEX_CLI, {"enhance", source, "-o", output}, output);
        case Route::EditorExport: return exportFromEditor(output);
        case Route::SharedCopy: return shareCopy(source);
        case Route::EditBeside: return runProgram(TONAVEX_EDIT, {source, "--accept"}, QDir(folder).filePath("harbour_tonavex.tif"));
        case Route::EditInOut: return runProgram(TONAVEX_EDIT, {source, output, "--accept"}, output);
        case Route::EditInPlace: return runProgram(TONAVEX_EDIT, {"--in-place", source, "--accept"}, source);
        }
        return {};
    }

    static void expectShownUpright(const QString& path) {
        QImageReader viewer(path);
        viewer.setAutoTransform(true);
        const QImage shown = viewer.read();
        QVERIFY2(!shown.isNull(), qPrintable(viewer.errorString()));
        QCOMPARE(shown.size(), QSize(kUprightWidth, kUprightHeight));
        const auto quarters = quarterMeans(shown);
        for (int i = 1; i < 4; ++i)
            QVERIFY2(quarters[0] > quarters[size_t(i)] + 60, qPrintable(QStringLiteral("the bright corner is not top left: %1 %2 %3 %4")
                                                                         .arg(quarters[0]).arg(quarters[1]).arg(quarters[2]).arg(quarters[3])));
    }

    // Stored sideways only with orientation 6, in a format whose readers honour it;
    // stored upright, any orientation kept says 1.
    static void expectStoredAsTagged(const QString& path, const QString& format) {
        const QSize stored = QImageReader(path).size();
        std::string orientation, xmpOrientation;
        if (holdsMetadata(format)) {
            const Exiv2File file(path);
            orientation = file.exif("Exif.Image.Orientation");
            xmpOrientation = file.xmp("Xmp.tiff.Orientation");
        }
        if (stored == QSize(kUprightHeight, kUprightWidth)) {
            QVERIFY2(format == "jpg" || format == "tif", "stored sideways where readers ignore the orientation");
            QCOMPARE(orientation, std::string("6"));
            return;
        }
        QCOMPARE(stored, QSize(kUprightWidth, kUprightHeight));
        QVERIFY2(orientation.empty() || orientation == "1", orientation.c_str());
        QVERIFY2(xmpOrientation.empty() || xmpOrientation == "1", xmpOrientation.c_str());
    }

    static void expectMetadata(const QString& path) {
        const Exiv2File file(path);
        QCOMPARE(file.exif("Exif.Photo.DateTimeOriginal"), std::string("2021:06:05 14:03:59"));
        QCOMPARE(file.exif("Exif.GPSInfo.GPSLatitude"), std::string("51/1 30/1 1234/100"));
        QCOMPARE(file.iptc("Iptc.Application2.Headline"), std::string("Boats coming in"));
        QCOMPARE(file.xmp("Xmp.dc.title"), std::string("lang=\"x-default\" Harbour at dusk"));
        QVERIFY(file.image->iccProfileDefined());
        std::vector<std::string> keywords;
        for (const Exiv2::Iptcdatum& datum : file.image->iptcData())
            if (datum.key() == "Iptc.Application2.Keywords") keywords.push_back(datum.toString());
        QCOMPARE(keywords, std::vector<std::string>({"harbour", "boats", "dusk"}));
        QCOMPARE(file.exif("Exif.Photo.SubjectArea"), std::string("40 30 20 10"));
        // The source's XMP holds no orientation or size, which alone a route may rewrite.
        static const auto kSourceXmp = fixtures::xmpEntries(sourceBytes(QStringLiteral("jpg")));
        std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
        QCOMPARE(fixtures::xmpEntries(std::string(std::istreambuf_iterator<char>(in), {})), kSourceXmp);
    }

    // In the format's own resolution field, which every reader takes; and
    // in EXIF where that holds one too, so that no reader sees another.
    static void expectResolution300Dpi(const QString& path, const QString& format) {
        const QImage image = QImageReader(path).read();
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
        QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), 300);
        if (!holdsMetadata(format)) return;
        const Exiv2File file(path);
        if (file.exif("Exif.Image.XResolution").empty()) return;
        QCOMPARE(file.exif("Exif.Image.XResolution"), std::string("300/1"));
        QCOMPARE(file.exif("Exif.Image.ResolutionUnit"), std::string("2"));
    }

    static void expectLzw(const QString& path) {
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
        QVERIFY(tiff);
        uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(tiff);
        QCOMPARE(compression, uint16_t(COMPRESSION_LZW));
    }

private slots:
    void initTestCase() { QVERIFY(work_.isValid()); }
    void cleanupTestCase() { editor_.reset(); }

    void resultIsShownUprightWithItsMetadata_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("format");
        for (const RouteRow& row : kRoutes)
            for (const QString& format : row.formats)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(row.name, format))) << int(row.route) << format;
    }

    void resultIsShownUprightWithItsMetadata() {
        QFETCH(int, route);
        QFETCH(QString, format);
        const QString folder = work_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace('/', '-'));
        const Run run = produce(Route(route), format, folder);
        QVERIFY2(!run.output.isEmpty(), qPrintable(run.failure));
        QVERIFY2(run.output.endsWith('.' + format), qPrintable(run.output));
        expectShownUpright(run.output);
        expectStoredAsTagged(run.output, format);
        if (holdsMetadata(format)) expectMetadata(run.output);
        if (format == "bmp" && sourceFormatFor(Route(route), format) == "bmp")
            QEXPECT_FAIL("", "a resolution is read from EXIF only: a BMP's own is taken for 72 dpi", Abort);
        if (format != "gif") expectResolution300Dpi(run.output, format);
        if (format == "tif") expectLzw(run.output);
    }
};

// The settings, caches and temporary files of this test and of the programs
// it starts live in a folder of its own, gone afterwards; windows are offscreen.
int main(int argc, char** argv) {
    const TempDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const std::string folder = home.file(variable);
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);  // as a runtime folder must be
        setenv(variable, folder.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int code = 0;
    {
        QApplication app(argc, argv);
        ExportRoutesTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "export_routes_test.moc"
