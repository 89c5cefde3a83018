// Reply formats: gzip bodies, date-and-time texts, the walk over command replies.
#include "client/online/DateTimeParser.h"
#include "client/online/GzipDecoder.h"
#include "client/online/GzipInflater.h"
#include "client/online/NameBound.h"
#include "client/online/ReplyDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/online/WebForm.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GzipDecoder, RoundTripsAndRefusesWhatIsNotGzip)
{
    const std::string text = "[{\"strSection\":\"ACCOUNT\",\"iResultCode\":\"1\"}]";
    const std::string packed = GzipDecoder::Compress(text);
    ASSERT_EQ(GzipDecoder::Decompress(packed), text);
    // Two members joined are one text.
    EXPECT_EQ(GzipDecoder::Decompress(packed + GzipDecoder::Compress("!")), text + "!");

    EXPECT_FALSE(GzipDecoder::Decompress(""));
    EXPECT_FALSE(GzipDecoder::Decompress(text)) << "plain text";
    // The last four bytes of a gzip member hold its length field. The compressed data is still
    // whole here, so the refusal shows that the trailer has to be complete as well.
    EXPECT_FALSE(GzipDecoder::Decompress(packed.substr(0, packed.size() - 4))) << "truncated";
    std::string corrupt = packed;
    // A gzip header without optional fields is 10 bytes long, so index 12 lies in the compressed
    // data and not in the header.
    corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
    EXPECT_FALSE(GzipDecoder::Decompress(corrupt)) << "flipped bits fail the check";
    EXPECT_FALSE(GzipDecoder::Decompress(packed + "junk")) << "trailing garbage";
}

TEST(GzipInflater, InflatesInBoundedStepsAndStopsAtItsCap)
{
    std::string text(300000, 'x');
    for (std::size_t i = 0; i < text.size(); i += 7)
    {
        text[i] = static_cast<char>('a' + i % 26);
    }
    const std::string packed = GzipDecoder::Compress(text) + GzipDecoder::Compress("!"); // two members
    // The 1 MiB cap is well above the 300,001 bytes of text, so this part tests the step size and
    // the joined members, not the cap.
    GzipInflater inflater(packed, 1 << 20);
    int steps = 0;
    std::size_t largestStep = 0;
    while (inflater.GetState() == GzipInflater::EState::Running)
    {
        const std::size_t before = inflater.GetText().size();
        inflater.Step(64 * 1024);
        // Measures the growth of the text over each step and keeps the largest, which is compared
        // with the 64 KiB allowance after the loop.
        largestStep = std::max(largestStep, inflater.GetText().size() - before);
        ++steps;
    }
    EXPECT_EQ(inflater.GetState(), GzipInflater::EState::Done);
    EXPECT_TRUE(inflater.GetText() == text + "!");
    EXPECT_LE(largestStep, 64u * 1024u) << "a step never produces more than it was allowed";
    // At most 65,536 bytes come from one step, and 300,001 bytes need more than four of those, so
    // fewer than five steps would mean that the allowance was ignored.
    EXPECT_GE(steps, 5);

    // A bomb stops at the cap without producing more than the cap.
    const std::string bomb = GzipDecoder::Compress(std::string(8 << 20, '\0'));
    // Eight MiB of zeros meet a 1 MiB cap. The loop has to end by itself with TooLarge, and the
    // text gathered up to then must not have grown past the cap.
    GzipInflater capped(bomb, 1 << 20);
    while (capped.GetState() == GzipInflater::EState::Running)
    {
        capped.Step(256 * 1024);
    }
    EXPECT_EQ(capped.GetState(), GzipInflater::EState::TooLarge);
    EXPECT_LE(capped.GetText().size(), std::size_t{1} << 20);

    // What Decompress refuses, the inflater refuses.
    for (const std::string& bad : {std::string(), std::string("plain text, long enough to look"),
                                   packed.substr(0, packed.size() - 4), packed + "junk"})
    {
        GzipInflater refused(bad, 1 << 20);
        while (refused.GetState() == GzipInflater::EState::Running)
        {
            refused.Step(1 << 20);
        }
        // The empty input must end as Invalid and not as Done with an empty text. The message
        // gives the size because the input may hold unprintable bytes.
        EXPECT_EQ(refused.GetState(), GzipInflater::EState::Invalid) << bad.size();
        EXPECT_EQ(GzipDecoder::Decompress(bad), std::nullopt);
    }
}

TEST(DateTimeParser, RangeIsCheckedAfterTheZoneAndLeapSecondsOnlyEndADay)
{
    struct Case
    {
        const char* text;
        const char* read; ///< nullptr: refused
    };
    // The range applies to the time after the offset. 23:00 at -02:00 on the last day of 9999 is
    // 01:00 in year 10000 and is refused, while +02:00 gives 21:00 and fits. A second of 60 is
    // accepted where it ends a UTC day, and is then read as 59.
    const Case cases[] = {
        {"9999-12-31T23:00:00-02:00", nullptr}, // past 9999 once the zone is applied
        {"0001-01-01T00:30:00+01:00", nullptr}, // before year 1
        {"9999-12-31T23:00:00+02:00", "9999-12-31 21:00:00"},
        {"0001-01-01T01:30:00+01:00", "0001-01-01 00:30:00"},
        {"2016-12-31T23:59:60Z", "2016-12-31 23:59:59"},
        {"Sat, 31 Dec 2016 23:59:60 GMT", "2016-12-31 23:59:59"},
        {"2017-01-01T08:59:60+09:00", "2016-12-31 23:59:59"}, // the same leap second in Seoul
        {"2019-03-04 12:30:60", nullptr},
        {"2019-03-04T23:59:60+09:00", nullptr}, // 14:59:60 UTC
        {"Mon, 04 Mar 2019 05:06:60 GMT", nullptr},
    };
    for (const Case& c : cases)
    {
        const auto parsed = DateTimeParser::Parse(c.text);
        if (c.read == nullptr)
        {
            // The streamed text is evaluated only when the check fails, and then parsed holds a
            // value, so the dereference is sound.
            EXPECT_FALSE(parsed) << c.text << " -> " << parsed->ToString();
        }
        else
        {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->ToString(), c.read) << c.text;
        }
    }
    // The wall clock as written: the zone is checked, not applied.
    EXPECT_EQ(DateTimeParser::ParseWallClock("2019-03-04T07:06:07+02:00")->ToString(), "2019-03-04 07:06:07");
    EXPECT_EQ(DateTimeParser::ParseWallClock("2019-03-04 07:06:07")->ToString(), "2019-03-04 07:06:07");
    // Parse refuses this same text because its UTC time lies in year 10000. Here the offset is not
    // applied, so the date stays in range.
    EXPECT_EQ(DateTimeParser::ParseWallClock("9999-12-31T23:00:00-02:00")->ToString(), "9999-12-31 23:00:00");
    // The offset still decides whether the second 60 is allowed: 08:59:60 at +09:00 is 23:59:60
    // UTC and ends a day. The hour is kept as written and the second becomes 59.
    EXPECT_EQ(DateTimeParser::ParseWallClock("2017-01-01T08:59:60+09:00")->ToString(), "2017-01-01 08:59:59");
    // An offset of 99 hours is refused although its value would not be applied.
    EXPECT_FALSE(DateTimeParser::ParseWallClock("2019-03-04T07:06:07+99:00"));
    EXPECT_FALSE(DateTimeParser::ParseWallClock("2019-03-04 12:30:60"));
}

TEST(DateTimeParser, ReadsTheCommonForms)
{
    const DateTime expected = DateTime::FromFields(2019, 3, 4, 5, 6, 7);
    // All these texts name one instant. Offsets are taken off, so 07:06:07 at +02:00 and 00:06:07
    // at -0500 both give 05:06:07, and the two-digit year 19 is read as 2019. Space around the
    // text is ignored.
    const char* const same[] = {
        "2019-03-04 05:06:07",      "2019-03-04T05:06:07",           " 2019-03-04 05:06:07\n",
        "2019/03/04 05:06:07",      "2019-03-04T05:06:07Z",          "2019-03-04T07:06:07+02:00",
        "2019-03-04T00:06:07-0500", "Mon, 04 Mar 2019 05:06:07 GMT", "Monday, 04-Mar-19 05:06:07 GMT",
        "Mon Mar  4 05:06:07 2019",
    };
    for (const char* text : same)
    {
        const auto parsed = DateTimeParser::Parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, expected) << text << " -> " << parsed->ToString();
    }
    const auto fraction = DateTimeParser::Parse("2019-03-04 05:06:07.1234567");
    ASSERT_TRUE(fraction);
    // A tick is a ten-millionth of a second, so seven digits map directly to ticks. A shorter
    // fraction is scaled up: ".5" gives 5,000,000, not 5.
    EXPECT_EQ(fraction->SubSecond(), Ticks{1234567});
    EXPECT_EQ(DateTimeParser::Parse("2019-03-04 05:06:07.5")->SubSecond(), Ticks{5000000});
    EXPECT_EQ(*DateTimeParser::Parse("2019-03-04"), DateTime::FromFields(2019, 3, 4));
}

TEST(DateTimeParser, RefusesWhatIsNotADate)
{
    // The list mixes wrong shapes with well-formed texts whose fields are out of range: 2019 has
    // no 30 February, hour 24 is not taken as the next midnight, and text after a complete date
    // spoils it.
    for (const char* text : {"", "   ", "hello", "2019-02-30 00:00:00", "2019-13-01", "2019-03-04 24:00:00",
                             "2019-03-04 05:6", "Mon, 32 Mar 2019 05:06:07 GMT",
                             "Mon, 04 Foo 2019 05:06:07 GMT", "2019-03-04 05:06:07 extra", "[{\"a\":1}]"})
    {
        EXPECT_FALSE(DateTimeParser::Parse(text)) << text;
    }
}

TEST(DateTime, CalendarArithmeticAndFormats)
{
    // 2,500,000 ticks are a quarter of a second. The two checks below show that neither adding
    // seconds nor zeroing them touches this fraction.
    const DateTime t = DateTime::FromFields(2019, 3, 4, 5, 6, 7, Ticks{2500000});
    EXPECT_EQ(t.AddSeconds(4 * 3600).ToString(), "2019-03-04 09:06:07.2500000");
    EXPECT_EQ(t.WithSecondsZeroed().ToString(), "2019-03-04 05:06:00.2500000");
    EXPECT_EQ(DateTime::FromFields(1994, 11, 6, 8, 49, 37).ToHttpDate(), "Sun, 06 Nov 1994 08:49:37 GMT");
    // A default value is the first moment of year 1, and a zero fraction is not printed.
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
    // 2020 is a leap year, so an hour after 23:00 on 28 February is the 29th and not 1 March.
    EXPECT_EQ(DateTime::FromFields(2020, 2, 28, 23, 0, 0).AddSeconds(3600).ToString(), "2020-02-29 00:00:00");
    const auto http = DateTimeParser::Parse(DateTime::UtcNow().ToHttpDate());
    // Only success is checked, because the HTTP form has whole seconds and the fraction of the
    // current time is lost in it.
    ASSERT_TRUE(http);
}

TEST(ReplyReader, WalksMembersAndRecordsByPosition)
{
    const auto reply = ReplyReader::Parse(
        R"({"a":[{"strSection":"ACCOUNT","iResultCode":1,"name":"\u00e9"}],"b":{"x":{"strSection":"USER_INFO","n":"-42"}}})");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Count(), 2u);
    // The first index picks the member and the second the record in it. Both work by position
    // whether the container is an array, as under "a", or an object, as under "b".
    const auto account = reply->At(0).At(0);
    EXPECT_EQ(account.Section(), "ACCOUNT");
    EXPECT_EQ(account.Int("iResultCode"), 1);
    EXPECT_EQ(account.Text("name"), "\xc3\xa9");
    EXPECT_FALSE(account.Has("missing"));
    // Missing fields differ by accessor: Text gives an empty string, Int throws. Callers that must
    // tell missing from empty need Has.
    EXPECT_EQ(account.Text("missing"), "");
    EXPECT_THROW(account.Int("missing"), ReplyFormatError);
    const auto info = reply->At(1).At(0);
    EXPECT_EQ(info.Section(), "USER_INFO");
    // A number sent as a JSON string reads the same as the bare number of the first record.
    EXPECT_EQ(info.Int("n"), -42);
    EXPECT_THROW(reply->At(2), ReplyFormatError);
    EXPECT_THROW(reply->At(0).At(1), ReplyFormatError);
}

TEST(ReplyReader, ParsesOnlyJsonContainersAndDecimalIntegers)
{
    EXPECT_FALSE(ReplyReader::Parse("not json"));
    // A lone number is valid JSON, but it has no members to walk and is refused.
    EXPECT_FALSE(ReplyReader::Parse("42"));
    EXPECT_TRUE(ReplyReader::Parse("[]"));
    struct Case
    {
        const char* text;
        // An empty optional stands for a refused text. A number one past the range, such as
        // 2147483648, must be refused and not wrapped round to a negative value.
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {{"0", 0},
                          {" 7 ", 7},
                          {"-2147483648", INT32_MIN},
                          {"2147483647", INT32_MAX},
                          {"2147483648", {}},
                          {"+5", 5},
                          {"1.5", {}},
                          {"", {}},
                          {"12a", {}},
                          {"+-1", {}},
                          {"0x10", {}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ReplyReader::ParseInt32(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ReplyReader, ObjectContainersKeepReplyOrderAndLaterDuplicatesReplaceInPlace)
{
    const auto reply = ReplyReader::Parse(
        R"({"z":[{"strSection":"FIRST"}],"a":{"y":{"strSection":"SECOND","n":"1"},"b":{"strSection":"THIRD"}},)"
        R"("m":[{"n":"1","n":"2"}],"z":[{"strSection":"REPLACED"}]})");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Count(), 3u) << "a repeated member name is one member";
    EXPECT_EQ(reply->At(0).At(0).Section(), "REPLACED") << "the later value, at the first place";
    EXPECT_EQ(reply->At(1).At(0).Section(), "SECOND");
    EXPECT_EQ(reply->At(1).At(1).Section(), "THIRD");
    EXPECT_EQ(reply->At(2).At(0).Text("n"), "2");

    // Many members are walked in order, each reached directly.
    std::string many = "{";
    // Names count down from k19999 while the values count up, so a container sorted by name would
    // fail at the first position.
    for (int i = 0; i < 20000; ++i)
    {
        many += (i ? ",\"k" : "\"k") + std::to_string(19999 - i) + "\":[{\"i\":" + std::to_string(i) + "}]";
    }
    const auto big = ReplyReader::Parse(many + "}");
    ASSERT_TRUE(big);
    ASSERT_EQ(big->Count(), 20000u);
    for (std::size_t i = 0; i < big->Count(); ++i)
    {
        // An ASSERT here ends the test at the first wrong position, where an EXPECT could report
        // thousands of them.
        ASSERT_EQ(big->At(i).At(0).Int("i"), static_cast<std::int32_t>(i));
    }
}

TEST(ReplyReader, NestingBeyondTheDepthLimitIsRefusedAtParseTime)
{
    const auto nested = [](std::size_t depth) {
        return R"([[{"strSection":"ACCOUNT","v":)" + std::string(depth, '[') + std::string(depth, ']') +
               "}]]";
    };
    const std::size_t fieldDepth = ReplyReader::kMaxDepth - 3; // the three levels above the field
    const auto fits = ReplyReader::Parse(nested(fieldDepth));
    ASSERT_TRUE(fits);
    // The field's text is its JSON, one opening and one closing bracket per level, hence twice the
    // depth.
    EXPECT_EQ(fits->At(0).At(0).Text("v").size(), 2 * fieldDepth);
    // One level more than the limit must fail. Together with the accepted case this fixes the
    // exact boundary.
    EXPECT_FALSE(ReplyReader::Parse(nested(fieldDepth + 1)));
    EXPECT_FALSE(ReplyReader::Parse(nested(70000)));
    EXPECT_FALSE(ReplyReader::Parse(std::string(70000, '{')));
    EXPECT_FALSE(ReplyReader::Parse(R"([{"a":1})")) << "not JSON";
}

TEST(ReplyReader, APreparedResultIsTakenOnceByTheVeryTextItWasMadeFrom)
{
    const std::string text = R"([[{"strSection":"FROM_TEXT"}]])";
    // The copy has equal characters in its own storage, so the test can tell a match by identity
    // from a match by content.
    const std::string copy = text; // the same characters elsewhere
    {
        // The prepared document differs from the text on purpose, so the section name tells which
        // of the two Parse returned.
        const ReplyReader::Prepared scope(text,
                                          ReplyReader::ParseDocument(R"([[{"strSection":"PREPARED"}]])"));
        EXPECT_EQ(ReplyReader::Parse(copy)->At(0).At(0).Section(), "FROM_TEXT")
            << "another text parses itself";
        EXPECT_EQ(ReplyReader::Parse(text)->At(0).At(0).Section(), "PREPARED");
        EXPECT_EQ(ReplyReader::Parse(text)->At(0).At(0).Section(), "FROM_TEXT") << "taken once";
        {
            // The copy is valid JSON and parsed well a moment ago, so an empty result here can
            // come only from the prepared refusal.
            const ReplyReader::Prepared refused(copy, std::nullopt);
            EXPECT_FALSE(ReplyReader::Parse(copy)) << "a refusal is prepared too";
        }
    }
    EXPECT_EQ(ReplyReader::Parse(text)->At(0).At(0).Section(), "FROM_TEXT") << "no scope, no prepared result";
}

namespace
{
// Waits for a worker by yielding until the state leaves Running. A decoder that finished in its
// constructor returns at once.
ReplyDecoder::EState Finish(ReplyDecoder& decoder)
{
    while (decoder.GetState() == ReplyDecoder::EState::Running)
    {
        std::this_thread::yield();
    }
    return decoder.GetState();
}
} // namespace

TEST(ReplyDecoder, SmallRepliesDecodeInTheFrameLargeOnesOnAWorkerWithTheirDocumentParsedAhead)
{
    // Small: done at once, read as ASCII or UTF-8, not parsed ahead.
    ReplyDecoder ascii(GzipDecoder::Compress("[1,\"\xc3\xa9\"]"), true, 1 << 20, false);
    EXPECT_EQ(ascii.GetState(), ReplyDecoder::EState::Done);
    // With the last argument false the text is read as ASCII, so each of the two bytes of the
    // accented letter becomes a question mark.
    EXPECT_EQ(ascii.GetText(), "[1,\"??\"]");
    EXPECT_FALSE(ascii.GetDocument());
    ReplyDecoder utf8("caf\xc3\xa9 \xff", false, 1 << 20, true);
    EXPECT_EQ(utf8.GetState(), ReplyDecoder::EState::Done);
    // Read as UTF-8, the valid pair stays and the stray byte FF becomes the three bytes of the
    // replacement character U+FFFD.
    EXPECT_EQ(utf8.GetText(), "caf\xc3\xa9 \xef\xbf\xbd");

    // A small body that inflates past the in-frame size goes on to the worker with the real cap.
    std::string large = "[[";
    // Grows the text until it passes the in-frame size, so the test holds whatever value that
    // constant has.
    for (int i = 0; large.size() <= ReplyDecoder::kInFrameBytes; ++i)
    {
        large += (i ? ",{" : "{") + std::string(R"("strSection":"S)") + std::to_string(i) + "\"}";
    }
    large += "]]";
    const std::string packed = GzipDecoder::Compress(large);
    // The packed body must be below the in-frame size, or the case of a small body with a large
    // text would not be reached.
    ASSERT_LT(packed.size(), ReplyDecoder::kInFrameBytes);
    ReplyDecoder decoder(packed, true, 1 << 20, false);
    ASSERT_EQ(Finish(decoder), ReplyDecoder::EState::Done);
    EXPECT_TRUE(decoder.GetText() == large);
    ASSERT_TRUE(decoder.GetDocument() && *decoder.GetDocument());
    // The reader is copied before the release. Reading its last record afterwards shows that the
    // document was not freed with the decoder.
    const ReplyReader shared = **decoder.GetDocument();
    const std::size_t records = shared.At(0).Count();
    EXPECT_GT(records, 1000u);
    // Released on the worker, the document lives on in the readers that share it.
    decoder.Release();
    // Release finishes on the worker, so the decoder's document may be checked only after
    // IsReleased reports true.
    while (!decoder.IsReleased())
    {
        std::this_thread::yield();
    }
    EXPECT_FALSE(decoder.GetDocument());
    EXPECT_EQ(shared.At(0).At(records - 1).Section(), "S" + std::to_string(records - 1));

    // Past the cap, not gzip, or a large text that is no JSON container.
    ReplyDecoder bomb(GzipDecoder::Compress(std::string(4 << 20, '\0')), true, 1 << 20, false);
    EXPECT_EQ(Finish(bomb), ReplyDecoder::EState::TooLarge);
    // This body is not compressed, which shows that the cap holds for plain text too: 2 MiB
    // against 1 MiB.
    ReplyDecoder plainTooLarge(std::string(2 << 20, 'a'), false, 1 << 20, false);
    EXPECT_EQ(Finish(plainTooLarge), ReplyDecoder::EState::TooLarge);
    ReplyDecoder notGzip("plain text", true, 1 << 20, false);
    EXPECT_EQ(Finish(notGzip), ReplyDecoder::EState::Invalid);
    ReplyDecoder notJson(GzipDecoder::Compress(std::string(ReplyDecoder::kInFrameBytes * 2, 'x')), true,
                         1 << 20, false);
    // The body unpacks correctly, so the state is Done and not Invalid. That the text is no JSON
    // shows only in the absent document.
    ASSERT_EQ(Finish(notJson), ReplyDecoder::EState::Done);
    EXPECT_FALSE(notJson.GetDocument());
}

TEST(WebForm, EncodesFieldsInOrderAsTheMediaTypeDefines)
{
    WebForm form;
    form.AddField("cmd", "login").AddField("id", "a b&c=d").AddField("n", std::int64_t{-12});
    form.AddField("name", "\xed\x95\x9c"); // one Hangul syllable in UTF-8
    // A space becomes a plus sign, and the separators inside a value are escaped so that they
    // cannot start a new field. Escaping goes byte by byte, so the one syllable gives three
    // escapes.
    EXPECT_EQ(form.Encode(), "cmd=login&id=a+b%26c%3Dd&n=-12&name=%ED%95%9C");
    EXPECT_EQ(WebForm().Encode(), "");
    EXPECT_EQ(WebForm::EncodeComponent("A-z0_9.*~+%"), "A-z0_9.*%7E%2B%25");
}

TEST(NameBound, CutsAfterTheUnitBoundAtACharacterBoundaryAndSaysSo)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Bounds are in UTF-16 units while results are in bytes. A character of up to three bytes
        // counts one unit, a four-byte character counts two.
        std::size_t maxUnits;
        std::size_t bytes;
    };
    // In the surrogate case "a" uses one of two units and the next character needs two more, so
    // the cut falls after byte 1. With three units both fit, 1 + 4 = 5 bytes, and the "b" is left
    // out.
    const Case cases[] = {
        {"ASCII", "abcdef", 4, 4},
        {"shorter than the bound", "ab", 4, 2},
        {"two-byte characters count one unit", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, 4},
        {"three-byte characters count one unit", "\xEB\xAF\xBC\xEC\x88\x98", 1, 3},
        {"a surrogate pair is never split", "a\xF0\x9F\x98\x80", 2, 1},
        {"a surrogate pair that fits", "a\xF0\x9F\x98\x80\x62", 3, 5},        // \x62: b
        {"stray continuation bytes count nothing", "\x80\x80\x61\x62", 1, 3}, // \x61\x62: ab
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameBound::PrefixBytes(c.text, c.maxUnits), c.bytes) << c.what;

    // Contains looks through the recent lines, so older ones must be gone before the check that
    // nothing was logged.
    pv::Log::ClearRecentLines();
    EXPECT_EQ(NameBound::Cut(std::string(NameBound::kMaxUnits, 'x'), "test"),
              std::string(NameBound::kMaxUnits, 'x'));
    EXPECT_FALSE(pv::Log::Contains("test:")) << "a name within the bound says nothing";
    // The message below reports the original size in bytes and the result in characters, so this
    // size must match the number in it.
    EXPECT_EQ(NameBound::Cut(std::string(900000, 'x'), "test"), std::string(NameBound::kMaxUnits, 'x'));
    EXPECT_TRUE(pv::Log::Contains("test: a name of 900000 bytes is cut to 64 characters"));
}
