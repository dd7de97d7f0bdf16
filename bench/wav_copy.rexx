/* A WAV file copied through tracs: queried, read into one trac (mono) or
   two (stereo) and written back. Exits 1 when a call does not answer 0.
   usage: regina wav_copy.rexx IN.wav OUT.wav */
parse arg in out
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
parse value WavQueryFile(in) with channels . bits frames
if bits <> 16 then exit 1
l = WavAllocTrac(frames)
if channels = 2 then do
  r = WavAllocTrac(frames)
  if WavReadStereo(in, l, r) <> 0 then exit 1
  if WavWriteStereo(out, l, r, frames) <> 0 then exit 1
end
else do
  if WavReadMono(in, l) <> 0 then exit 1
  if WavWriteMono(out, l, frames) <> 0 then exit 1
end
exit 0
