/* Converts an 8-bit WAV file (mono or stereo) into a 16-bit one.
   usage: regina convert_8bit.rexx IN.wav OUT.wav

   The library takes each 8-bit byte b as b * 128 and does not re-centre
   it: 8-bit silence (128) becomes 16384, a constant offset of half full
   scale, and the swing is half of what 16 bits allow. The written file is
   16-bit at 44100 Hz: a file recorded at another rate plays faster or
   slower unless it is resampled elsewhere. */
parse arg in out
if in = '' | out = '' then do
  say 'usage: convert_8bit.rexx IN.wav OUT.wav'
  exit 1
end
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

info = WavQueryFile(in)
if words(info) \= 4 then do
  say in 'is no WAV file the library can read (' || info || ')'
  exit 1
end
parse var info channels rate bits frames
if bits \= 8 | (channels \= 1 & channels \= 2) | frames < 1 then do
  say in 'holds' channels 'channels of' bits || '-bit samples; this script wants 8-bit mono or stereo'
  exit 1
end

left = WavAllocTrac(frames)
if channels = 1 then do
  if WavReadMono(in, left) \= 0 then exit 1
  status = WavWriteMono(out, left, frames)
end
else do
  right = WavAllocTrac(frames)
  if WavReadStereo(in, left, right) \= 0 then exit 1
  status = WavWriteStereo(out, left, right, frames)
  call WavDropTrac right
end
call WavDropTrac left
if status \= 0 then exit 1
say out':' WavQueryFile(out) '(was' rate 'Hz)'
exit 0
