#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/faceswap/UploadProgressView.h"
#include "app/faceswap/UploadProgressViewLine.h"
#include "app/shell/GlobalKeys.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/HUDView.h"

#include "FaceSwapTestSupport.h"
#include "ScreenshotLooks.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

QString outputDir()
{
    QDir dir = QDir::current();
    dir.mkpath(QStringLiteral("faceswap-screenshots"));
    return dir.filePath(QStringLiteral("faceswap-screenshots"));
}

// What the window shows over everything while pictures upload: the dimmed window and the panel.
class UploadingHost : public QWidget
{
public:
    UploadingHost(CreateTaskViewModel &model, GlobalKeys &keys, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        panel = new UploadProgressView(model, keys, this);
        panel->setFixedHeight(UploadProgressView::hostHeight);
        layout->addStretch(1);
        layout->addWidget(panel);
        layout->addStretch(1);
    }
    UploadProgressView *panel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.8)));
    }
};

} // namespace

// Pictures of the status bar and the upload panel in both schemes and both languages, for a look
// by eye. The upload is a real one, to the local service with its slow-upload switch on.
class tst_FaceSwapScreenshots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    QTemporaryDir m_files;
    SignedInService m_service;
    QString m_largePhoto;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        ContainerManager::shared();
        ScreenshotLooks::useAppLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // A camera photo whose upload takes a while to send: grain all over, as a sensor makes it.
        QImage photo = PictureFixtures::largePhoto(4000, 3000);
        QRandomGenerator grain(7);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int n = int(grain.bounded(24)) - 12;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
            }
        }
        m_largePhoto = m_files.filePath(QStringLiteral("camera.jpg"));
        QVERIFY(PictureFixtures::write(m_largePhoto, PictureFixtures::jpeg(photo, 92)));
    }

    void shots_data()
    {
        ScreenshotLooks::addRows();
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        ScreenshotLooks::apply(dark, chinese);
        GlobalKeys keys;
        CreateTaskViewModel model(keys);
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(720, 420);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto *bar = new CreateNewStackStatusBarView(model, keys, &window);
        column->addWidget(bar);
        installAppContainer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The pair: a big camera photo as the portrait, a phone photo as the template.
        const QString phone = m_files.filePath(QStringLiteral("phone.jpg"));
        QVERIFY(PictureFixtures::write(phone, PictureFixtures::rotatedFaceJpeg()));
        keys.setSelectedMe(JIN::pickedAvatar(QUrl::fromLocalFile(m_largePhoto)));
        keys.setSelectedJin(JIN::pickedBody(QUrl::fromLocalFile(phone)));
        QTRY_VERIFY_WITH_TIMEOUT(bar->avatarSlot()->imageView()->showsPicture(), 10000);
        QTRY_VERIFY(bar->templateSlot()->imageView()->showsPicture());
        QTest::qWait(350); // the fade-in
        const QImage barShot = bar->grab().toImage();
        QVERIFY(barShot.save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("statusbar", dark, chinese))));
        // The bar's ground is the palette's base colour; "开始" is on the theme colour.
        QCOMPARE(barShot.pixelColor(2, 2), window.palette().color(QPalette::Base));

        // Upload with the service holding the reply, and catch the panel part-way through.
        QVERIFY(m_service.probe().setFaults({{"uploadBytesPerSecond", 400000}}));
        auto *overlay = new UploadingHost(model, keys, &window);
        overlay->setGeometry(window.rect());
        overlay->hide();
        QImage panelShot;
        double caught = -1;
        bool sent = false;
        const QUrl portrait = QUrl::fromLocalFile(m_largePhoto);
        connect(&keys, &GlobalKeys::uploadingFlagChanged, overlay, [overlay](bool up) {
            overlay->setVisible(up);
            overlay->raise();
        });
        connect(&model, &CreateTaskViewModel::multipleProgressChanged, &window, [&] {
            const double p = model.multipleProgress().value(portrait, -1);
            if (p > 0 && p < 1) { // the last report short of the end wins
                caught = p;
                panelShot = window.grab().toImage();
            }
            sent = sent || p >= 1;
        });
        QTest::mouseClick(bar->submitButton(), Qt::LeftButton);
        QVERIFY(keys.uploadingFlag());
        QSignalSpy ended(&model, &CreateTaskViewModel::submissionEnded);
        QTRY_VERIFY_WITH_TIMEOUT(sent || !ended.isEmpty(), 60000);
        QVERIFY2(!panelShot.isNull(), "no progress report part-way through the upload");
        QVERIFY(panelShot.save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("upload", dark, chinese))));
        QVERIFY(caught > 0 && caught < 1);
        QVERIFY(ended.wait(60000));
        QVERIFY(m_service.probe().clearFaults());

        // The task is made: the pair leaves the bar and the window's own toast says so.
        QTRY_VERIFY(!keys.selectedMe() && bar->slotsShown());
        QTRY_VERIFY([&] {
            for (HUDView *toast : window.findChildren<HUDView *>())
                if (toast->title() == QStringLiteral("提交换脸任务") && toast->isVisible())
                    return true;
            return false;
        }());
        QTest::qWait(400); // the toast has come in
        QCOMPARE(bar->height(), barShot.height() / int(barShot.devicePixelRatio()));
        QVERIFY(window.grab().toImage().save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("submitted", dark, chinese))));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2"); // pictures a person can look at closely
    QApplication app(argc, argv);
    tst_FaceSwapScreenshots test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_FaceSwapScreenshots.moc"
