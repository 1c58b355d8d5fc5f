// The teaching API (knowledge/teaching.h) under the names it takes in
// namespace besedka, for the window's code to use them already.
// TODO: remove once src/knowledge itself gives them in namespace besedka,
// and include knowledge/teaching.h in its place.
#pragma once

#include "knowledge/teaching.h"

namespace besedka {

using knowledge::KindName;
using knowledge::PassCounts;
using knowledge::PassReason;
using knowledge::Progress;
using knowledge::ReadResult;
using knowledge::ReadSource;
using knowledge::RunControl;
using knowledge::RunStatus;
using knowledge::SourceKind;
using knowledge::SpeakerIs;
using knowledge::Teach;
using knowledge::TeachOptions;
using knowledge::TeachResult;
using SourceSpeaker = knowledge::Speaker;
using TeachingSource = knowledge::Source;

}  // namespace besedka
