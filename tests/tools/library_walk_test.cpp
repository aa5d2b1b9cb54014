// zthost's walks through the loaded library, checked against OpenSSL: the
// DER tree read through ZTAsn by name, certificate text normalisation, and
// the signature form conversions.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/objects.h>
#include <openssl/rand.h>

#include <QFile>
#include <QTemporaryFile>
#include <vector>

#include "cli/cli.h"
#include "services/asn_tree.h"
#include "services/certificate_input.h"
#include "services/sm2_signature.h"
#include "support/qt_printers.h"
#include "tools/tool_support.h"

namespace {

void flatten(const AsnNode& node, std::vector<DerSeen>* out) {
    const der::Element& element = node.element;
    out->push_back({element.offset(), element.tag, element.headerLength(), element.content.size(),
                    element.tag == der::tag::kOid ? node.libraryText : QString()});
    for (const AsnNode& child : node.children)
        flatten(child, out);
}

class LibraryWalk : public LoadedLibraryTest {
protected:
    QString temporary(const QByteArray& content) {
        auto* file = new QTemporaryFile(&owner_);
        EXPECT_TRUE(file->open());
        file->write(content);
        file->flush();
        return file->fileName();
    }

    QObject owner_;
};

TEST_F(LibraryWalk, AsnTreeMatchesOpenSsl) {
    for (const char* name : {"sm2-cert.der", "rsa-cert.der", "gm-seal.der", "zw-seal.der", "seal.der"}) {
        const QByteArray der = example(name);
        std::vector<DerSeen> ours;
        const AsnTree tree = readAsnTree(session_, der, QLatin1String(name));
        EXPECT_TRUE(tree.disagreements.isEmpty()) << name;
        flatten(tree.root, &ours);
        const std::vector<DerSeen> openssl = openSslWalk(der);
        ASSERT_EQ(ours.size(), openssl.size()) << name;
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_TRUE(ours[i] == openssl[i]) << name << " element " << i << " at " << openssl[i].offset;
    }
}

TEST_F(LibraryWalk, AsnTreeRefusesWhatTheLibraryRefuses) {
    EXPECT_THROW(readAsnTree(session_, example("gm-seal.der").left(300), QStringLiteral("cut")), CommandFailure);
    EXPECT_THROW(readAsnTree(session_, QByteArray("\x30", 1), QStringLiteral("one")), CommandFailure);
}

TEST_F(LibraryWalk, CertificateTextInEveryLayout) {
    const QByteArray der = example("sm2-cert.der");
    const QByteArray body = der.toBase64();
    QByteArray wrapped76, crlf;
    for (int i = 0; i < body.size(); i += 76)
        wrapped76 += body.mid(i, 76) + "\n";
    for (int i = 0; i < body.size(); i += 64)
        crlf += "  " + body.mid(i, 64) + "\r\n";
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const QByteArray end = "-----END CERTIFICATE-----";
    const QByteArray layouts[] = {
        begin + "\n" + wrapped76 + end + "\n",
        begin + "\r\n" + crlf + end + "\r\n",
        "Bag Attributes\n    friendlyName: signer\n" + begin + "\n" + wrapped76 + end +
            "\n-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
        begin + body + end,
        wrapped76,
        body,
    };
    for (const QByteArray& text : layouts) {
        const CertificateFile file = readCertificate(session_, temporary(text));
        EXPECT_EQ(file.der, der) << text.left(60).constData();
    }
    EXPECT_EQ(readCertificate(session_, temporary(der)).format, CertificateFormat::Der);
    EXPECT_THROW(readCertificate(session_, temporary(begin + "\n" + wrapped76)), CommandFailure);
    EXPECT_THROW(readCertificate(session_, temporary("not base64 at all!\n")), CommandFailure);
    EXPECT_THROW(readCertificate(session_, temporary(QByteArray())), CommandFailure);
}

// r || s with the given first bytes, then OpenSSL's DER of the same pair.
std::pair<QByteArray, QByteArray> signaturePair(unsigned char rFirst, unsigned char sFirst) {
    QByteArray raw(64, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), raw.size());
    raw[0] = static_cast<char>(rFirst);
    raw[32] = static_cast<char>(sFirst);
    ECDSA_SIG* signature = ECDSA_SIG_new();
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    ECDSA_SIG_set0(signature, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature, &der);
    const QByteArray encoded(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    ECDSA_SIG_free(signature);
    return {raw, encoded};
}

TEST_F(LibraryWalk, SignatureFormsAgreeWithOpenSslDer) {
    const ZtLibrary& library = session_.library();
    // First bytes with the high bit set and clear (and 0x80 exactly): every
    // value keeps 32 significant bytes, where the DER forms must agree.
    for (const auto& firsts : std::vector<std::pair<int, int>>{{0x01, 0x7f}, {0x80, 0xff}, {0x9a, 0x23}, {0x7f, 0x80}}) {
        const auto [raw, der] = signaturePair(firsts.first, firsts.second);
        EXPECT_EQ(signatureToDer(library, raw, SignatureForm::Bytes64), der);
        EXPECT_EQ(signatureTo64(library, der, SignatureForm::Der), raw);
        const QByteArray wide = signatureTo128(library, der, SignatureForm::Der);
        EXPECT_EQ(wide.mid(32, 32) + wide.mid(96, 32), raw);
        EXPECT_EQ(wide.left(32) + wide.mid(64, 32), QByteArray(64, '\0'));
        EXPECT_EQ(signatureToDer(library, wide, SignatureForm::Bytes128), der);
    }
}

}  // namespace
