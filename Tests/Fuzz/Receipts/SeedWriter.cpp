// Writes the seed corpora of the receipt fuzz targets at build time: the
// receipt of the shared package as it was installed, and a few shapes a
// damaged or hostile one takes.
//   quarmelo_receipt_fuzz_seeds FOLDER   fills FOLDER/install-json and
//                                        FOLDER/verify-receipt

#include "ReceiptFuzzPackage.h"

#include <functional>
#include <iostream>

namespace
{
void writeSeed (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithText (text, false, false, nullptr);
}

/** The sound receipt with its file ledger changed by `change`. */
juce::String withLedger (const std::function<void (juce::Array<juce::var>&)>& change)
{
    auto receipt = juce::JSON::parse (quarmelo::fuzz::ReceiptFuzzPackage::receiptText());
    auto files = *receipt["files"].getArray();
    change (files);
    receipt.getDynamicObject()->setProperty ("files", files);
    return juce::JSON::toString (receipt);
}

/** A copy of a ledger entry with one key set. */
juce::var withKey (const juce::var& entry, const char* key, const juce::var& value)
{
    auto copy = entry.clone();
    copy.getDynamicObject()->setProperty (key, value);
    return copy;
}

/** The sound receipt with one key's value replaced by raw JSON text. */
juce::String withValue (const juce::String& key, const juce::String& json)
{
    auto receipt = juce::JSON::parse (quarmelo::fuzz::ReceiptFuzzPackage::receiptText());
    receipt.getDynamicObject()->setProperty (key, juce::JSON::parse (json));
    return juce::JSON::toString (receipt);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quarmelo_receipt_fuzz_seeds CORPUS_FOLDER" << std::endl;
        return 2;
    }

    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto receipts = corpus.getChildFile ("install-json");
    const auto sound = quarmelo::fuzz::ReceiptFuzzPackage::receiptText();

    writeSeed (receipts, "installed", sound);
    writeSeed (receipts, "version-2", withValue ("version", "2"));
    writeSeed (receipts, "item-escapes",
               withValue ("items", "[{\"kind\": 4, \"id\": \"kick\", \"name\": \"Kick\", \"path\": \"../../x.wav\","
                                   " \"sha256\": \"" + juce::String::repeatedString ("a", 64) + "\", \"bytes\": 1}]"));
    writeSeed (receipts, "item-kind-3",
               withValue ("items", "[{\"kind\": 3, \"id\": \"kick\", \"name\": \"Kick\", \"path\": \"items/1.wav\"}]"));
    writeSeed (receipts, "item-without-path",
               withValue ("items", "[{\"kind\": 4, \"id\": \"kick\", \"name\": \"Kick\", \"sha256\": \""
                                   + juce::String::repeatedString ("a", 64) + "\", \"bytes\": 1}]"));
    writeSeed (receipts, "nested", juce::String::repeatedString ("[", 200));
    writeSeed (receipts, "not-an-object", "\"QUARMELO installed content\"");

    const auto ledgers = corpus.getChildFile ("verify-receipt");
    writeSeed (ledgers, "installed", sound);
    writeSeed (ledgers, "changed-digest", withLedger ([] (auto& files)
    {
        files.set (0, withKey (files[0], "sha256", juce::String::repeatedString ("0", 64)));
    }));
    writeSeed (ledgers, "missing-entry", withLedger ([] (auto& files) { files.remove (1); }));
    writeSeed (ledgers, "repeated-path", withLedger ([] (auto& files) { files.add (files[0]); }));
    writeSeed (ledgers, "escaping-path", withLedger ([] (auto& files)
    {
        files.set (0, withKey (files[0], "path", "../outside.txt"));
    }));
    writeSeed (ledgers, "wrong-size", withLedger ([] (auto& files) { files.set (2, withKey (files[2], "bytes", 1)); }));
    return 0;
}
