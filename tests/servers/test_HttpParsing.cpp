// The HTTP server's plain parts: reading a request whole, the form fields, the quoted argument
// split and the page tags.
#include "servers/HttpForm.h"
#include "servers/HttpPages.h"
#include "servers/HttpRequestReader.h"

#include <gtest/gtest.h>

using Status = HttpRequestReader::Status;

// Cuts one request at each possible place, then feeds it byte by byte, and expects the same body
// each time. The oddly cased length header also shows that header names match in any letter case.
TEST(HttpRequest, IsReadWholeHoweverItIsSplit)
{
    // The body is exactly 11 bytes, as its length header says, so the request is complete at its
    // last byte and not before.
    const QByteArray request = "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\ncontent-LENGTH: 11\r\n\r\n"
                               "WINID=0&C=1";
    HttpRequestReader whole;
    ASSERT_EQ(whole.feed(request), Status::Complete);
    EXPECT_EQ(whole.method(), "POST");
    EXPECT_EQ(whole.target(), "/x");
    EXPECT_EQ(whole.header("Content-Length"), "11");
    EXPECT_EQ(whole.body(), "WINID=0&C=1");
    // Split runs from 1 to size - 1: neither part is empty and the first always lacks at least the
    // last byte, so it must be Incomplete.
    for (qsizetype split = 1; split < request.size(); ++split) {
        HttpRequestReader parts;
        EXPECT_EQ(parts.feed(request.left(split)), Status::Incomplete) << split;
        ASSERT_EQ(parts.feed(request.mid(split)), Status::Complete) << split;
        EXPECT_EQ(parts.body(), whole.body()) << split;
    }
    HttpRequestReader drip;
    for (char byte : request)
        drip.feed(QByteArray(1, byte));
    EXPECT_EQ(drip.status(), Status::Complete);
    EXPECT_EQ(drip.body(), whole.body());
}

// If the reader looked for a CR LF blank line first, the head would take in the line X, which has
// no colon and would fail the request.
TEST(HttpRequest, TheHeadEndsAtTheFirstBlankLineHoweverTheLinesEnd)
{
    // A bare blank line before a CR LF one: the head ends at the first, whole or in pieces.
    const QByteArray request = "GET / HTTP/1.1\nHost: 127.0.0.1:1\n\nX\r\n\r\n";
    HttpRequestReader whole;
    ASSERT_EQ(whole.feed(request), Status::Complete);
    EXPECT_EQ(whole.header("host"), "127.0.0.1:1");
    for (qsizetype split = 1; split < request.size(); ++split) {
        HttpRequestReader parts;
        // This result is left unchecked because it depends on the split: past the bare blank line
        // the request is already complete, and the second feed must then leave it so despite the
        // extra bytes.
        parts.feed(request.left(split));
        EXPECT_EQ(parts.feed(request.mid(split)), Status::Complete) << split;
        EXPECT_EQ(parts.header("host"), "127.0.0.1:1") << split;
    }
}

// Even two identical Host or Origin lines are refused, unlike repeated Content-Length lines, and a
// Host of blanks counts as empty. Referer may repeat.
TEST(HttpRequest, TwoHostsTwoOriginsOrAnEmptyHostAreRefused)
{
    for (const QByteArray &head :
         QByteArrayList{"Host: a\r\nHost: a", "HOST: a\r\nhost: b",
                        "Origin: http://a\r\nOrigin: http://a", "Host:", "Host:   "}) {
        HttpRequestReader reader;
        EXPECT_EQ(reader.feed("GET / HTTP/1.1\r\n" + head + "\r\n\r\n"), Status::Failed)
            << head.toStdString();
        EXPECT_EQ(reader.failure(), 400);
    }
    HttpRequestReader plain;
    EXPECT_EQ(plain.feed("GET / HTTP/1.1\r\nHost: a\r\nReferer: x\r\nReferer: y\r\n\r\n"),
              Status::Complete);
}

// Lengths are compared after trimming, so "2" and "  2 " agree, and the two bytes "ab" then
// complete the body. An empty second length counts as a disagreement, not as absent.
TEST(HttpRequest, TwoContentLengthsMustAgree)
{
    struct Case
    {
        QByteArray lengths;
        Status status;
    };
    const Case cases[] = {
        {"Content-Length: 2\r\nContent-Length: 3", Status::Failed},
        {"Content-Length: 3\r\ncontent-length: 2", Status::Failed},
        {"Content-Length: 2\r\nContent-Length:", Status::Failed},
        {"Content-Length: 2\r\nCONTENT-LENGTH:  2 ", Status::Complete},
    };
    for (const Case &c : cases) {
        HttpRequestReader reader;
        EXPECT_EQ(reader.feed("POST / HTTP/1.1\r\n" + c.lengths + "\r\n\r\nab"), c.status)
            << c.lengths.toStdString();
        if (c.status == Status::Failed) {
            EXPECT_EQ(reader.failure(), 400);
        }
    }
}

// The failure is the HTTP status to answer with, and stays 0 while the request is complete or
// still coming.
TEST(HttpRequest, BadOrOversizedRequestsFailWithTheirStatus)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        Status status;
        int failure;
    };
    // A length of 1048577, one byte over 1 MiB, is refused from the head alone, with no body byte
    // sent. A head that never ends is refused too, so neither part can grow without bound.
    const Case cases[] = {
        {"get without body", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", Status::Complete, 0},
        {"bare line ends", "GET / HTTP/1.0\n\n", Status::Complete, 0},
        {"no version", "GET /\r\n\r\n", Status::Failed, 400},
        {"other protocol", "GET / SPDY/3\r\n\r\n", Status::Failed, 505},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", Status::Failed, 400},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", Status::Failed, 400},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", Status::Failed,
         400},
        {"too long a body", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", Status::Failed,
         413},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Status::Failed, 411},
        {"body still coming", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", Status::Incomplete,
         0},
        {"head without end", QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(1048577, 'a'),
         Status::Failed, 413},
    };
    for (const Case &c : cases) {
        HttpRequestReader reader;
        EXPECT_EQ(reader.feed(c.request), c.status) << c.name;
        EXPECT_EQ(reader.failure(), c.failure) << c.name;
    }
}

// The reader only reports that a 100 is due; taking it clears the report, so a caller that asks
// after each feed sends it once.
TEST(HttpRequest, ExpectContinueIsToldOnceBeforeTheBody)
{
    HttpRequestReader reader;
    EXPECT_EQ(reader.feed("POST / HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n"),
              Status::Incomplete);
    EXPECT_TRUE(reader.takeContinue());
    EXPECT_FALSE(reader.takeContinue());
    EXPECT_EQ(reader.feed("abc"), Status::Complete);
    HttpRequestReader whole;
    whole.feed("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_FALSE(whole.takeContinue()); // the body came along: nothing to tell
}

// What stands before the first WINID is dropped, so a CMD ahead of it is lost and the body is
// invalid. After it, names match in any letter case and the last of a repeated field wins.
TEST(HttpFormFields, AreReadFromTheFirstWinidOn)
{
    struct Case
    {
        const char *body;
        bool valid;
        QString command;
        QString window;
        QString data;
    };
    // A plus becomes a blank in DATA but stays in CMD, while percent codes are decoded in both.
    // DATA=%2B1 must give "+1", so pluses are replaced before decoding; the other way round it
    // would give " 1". A second equals sign in a field makes the body invalid.
    const Case cases[] = {
        {"WINID=0&CMD=Write&DATA=%22two+words%22+third", true, "Write", "0", "\"two words\" third"},
        {"CMD=Write&WINID=0", false, "", "", ""},
        {"WINID=3&CMD=Read", true, "Read", "3", ""},
        {"winid=&cmd=New%20Window", true, "New Window", "", ""},
        {"WINID=1&CMD=a+b&DATA=%2B1", true, "a+b", "1", "+1"},
        {"WINID=1&CMD=x=y", false, "", "", ""},
        {"WINID=1&CMD=A&CMD=B&WINID=2", true, "B", "2", ""},
        {"junk&WINID=5&CMD=Poll&DATA=%C3%A9", true, "Poll", "5", "é"},
        {"", false, "", "", ""},
    };
    for (const Case &c : cases) {
        HttpForm::Fields fields;
        EXPECT_EQ(HttpForm::ParseData(c.body, &fields), c.valid) << c.body;
        if (!c.valid)
            continue;
        EXPECT_EQ(fields.command, c.command) << c.body;
        EXPECT_EQ(fields.window, c.window) << c.body;
        EXPECT_EQ(fields.data, c.data) << c.body;
    }
}

// Each blank outside quotes ends an argument, so two in a row leave an empty one between them, and
// empty data is one empty argument. Quotes are removed only where they open the argument; in x"a
// b"y they stay, yet still protect the blank.
TEST(HttpFormFields, ArgumentsSplitAtBlanksOutsideQuotes)
{
    struct Case
    {
        QString data;
        QStringList arguments;
    };
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a  b", {"a", "", "b"}},
        {"a ", {"a", ""}},
        {"\"two words\" third", {"two words", "third"}},
        {"\"abc def", {"abc def"}},
        {"x\"a b\"y z", {"x\"a b\"y", "z"}},
        {"\" b", {" b"}}, // an unclosed quote hides the blank after it
        {"\"\"", {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpForm::SplitQuoted(c.data, " ", true), c.arguments) << c.data.toStdString();
    // Positions count from 1 and 0 means not found. From 1 the blank after a is at 2; from 3, the
    // opening quote, the blank at 5 is skipped and the one at 8 found.
    EXPECT_EQ(HttpForm::InStrQuoted(1, "a \"b c\" d", " "), 2);
    EXPECT_EQ(HttpForm::InStrQuoted(3, "a \"b c\" d", " "), 8);
    EXPECT_EQ(HttpForm::InStrQuoted(1, "\"open a", " "), 0);
}

// The response itself contains <error>, which must come out escaped and not be filled with "bad":
// inserted text is never taken for a tag.
TEST(HttpPageTags, AreFilledEscapedInAnyLetterCase)
{
    HttpPages::Tags tags;
    tags.version = "2.4.0";
    tags.platform = "Linux @ 127.0.0.1:8080";
    tags.response = "<script>alert('x')</script> & <error>";
    tags.error = "bad";
    const QString page =
        HttpPages::ReplaceTags("<VERSION>|<platform>|<Response>|<response>|<error>", tags);
    EXPECT_EQ(page, "2.4.0|Linux @ 127.0.0.1:8080|"
                    "&lt;script&gt;alert('x')&lt;/script&gt; &amp; &lt;error&gt;|"
                    "&lt;script&gt;alert('x')&lt;/script&gt; &amp; &lt;error&gt;|bad");
    for (const QString &form :
         {HttpPages::bv_form(), HttpPages::bv_success(), HttpPages::bv_error()})
        EXPECT_TRUE(form.startsWith("<!DOCTYPE html>"));
    // Browsers submit fields in document order, and ParseData drops whatever precedes WINID, so
    // with CMD placed first in the form its command would be lost.
    EXPECT_LT(HttpPages::bv_form().indexOf("name=\"WINID\""),
              HttpPages::bv_form().indexOf("name=\"CMD\""));
}
