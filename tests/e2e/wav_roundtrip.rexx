/* From file to trac to file: SoX makes the files, SoX judges what the
   writers make, and a file read and written again keeps its samples and
   channels. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
address system 'sox -D -V1 -n -r 44100 -c 2 -b 16 in.wav synth 2 whitenoise pinknoise'

info = WavQueryFile('in.wav')
say 'query:' info
parse var info channels rate bits frames
l = WavAllocTrac(frames)
r = WavAllocTrac(frames)
say 'read: ' WavReadStereo('in.wav', l, r)
say 'write:' WavWriteStereo('out.wav', l, r, frames)
say 'soxi: ' shell('soxi -V1 out.wav >/dev/null') '('sox('soxi -c out.wav') sox('soxi -r out.wav'),
               sox('soxi -b out.wav') sox('soxi -s out.wav')')'
say 'decoded by SoX as the input:' same(decode('in.wav'), decode('out.wav'))
say 'bytes as SoX writes them:   ' same('in.wav', 'out.wav')

/* Read back into two other tracs: the same samples, in the same channels. */
l2 = WavAllocTrac(frames)
r2 = WavAllocTrac(frames)
say 'read back:' WavReadStereo('out.wav', l2, r2)
call WavWriteMono 'l.wav', l, frames
call WavWriteMono 'l2.wav', l2, frames
call WavWriteMono 'r2.wav', r2, frames
say 'left:  ' same('l.wav', 'l2.wav')
say 'right: ' same(decode('in.wav', 'remix 2'), decode('r2.wav'))

/* The mono pair. */
m = WavAllocTrac(frames)
say 'mono:  ' WavReadMono('l.wav', m) WavWriteMono('m.wav', m, frames) same('l.wav', 'm.wav')
say 'soxi:  ' sox('soxi -c m.wav') sox('soxi -r m.wav') sox('soxi -b m.wav') sox('soxi -s m.wav')
say 'first channel:' same(decode('in.wav', 'remix 1'), decode('m.wav'))

say WavDropTrac(l) WavDropTrac(r) WavDropTrac(l2) WavDropTrac(r2) WavDropTrac(m)
exit

/* Return code of a shell command. */
shell: procedure
  address system arg(1)
  return rc

/* First line that a command prints. */
sox: procedure
  address system arg(1) with output stem out.
  return out.1

/* The samples SoX decodes from a file (through an optional effect), in a
   raw file of 16-bit samples whose name is returned. */
decode: procedure
  parse arg wav, effect
  raw = wav || space(effect, 0) || '.raw'
  address system 'sox -V1' wav '-t s16' raw effect
  return raw

same: procedure
  address system 'cmp -s' arg(1) arg(2)
  if rc = 0 then return 'same'
  return 'differ'
