/* A stale SamplePointer: the range of a dropped trac is not handed out
   again while the 64 drops that follow it have not all happened, so a poke,
   mute or peek through the old pointer is refused as "bad trac" and the
   trac allocated next is left alone. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
old = WavAllocTrac(44100)
keep = WavAllocTrac(10)
call WavPoke old + 5, 0.5
say 'dropped' WavDropTrac(old)
new = WavAllocTrac(44100)
say 'new trac elsewhere:' (new <> old)
call try 'WavPoke(p + 5, 0.25)', 'p', old
call try 'WavMute(p, 100)', 'p', old
call try 'WavPeek(p + 5)', 'p', old
call try 'WavDropTrac(p)', 'p', old
say 'new trac untouched:' WavPeek(new + 5) WavPeak(new, 44100)
/* 63 more drops keep the range back; the 64th lets it go, and it is again
   the lowest free range, zero-filled. */
do i = 1 to 63
  call WavDropTrac WavAllocTrac(0)
end
say 'still kept back after 64 drops:' (WavAllocTrac(0) <> old)
call WavDropTrac WavAllocTrac(0)
again = WavAllocTrac(44100)
say 'handed out again after 65 drops:' (again = old) 'zero:' WavPeek(again + 5)
/* Only what remains: a pointer kept past that many drops designates
   whichever trac took its range. */
call try 'WavPoke(p + 5, 0.25)', 'p', old
say WavPeek(again + 5)
call WavDropFuncs
