#pragma once

// The table of named text encodings; it is filled by the encodings code.
class EncodingsStore
{
};
